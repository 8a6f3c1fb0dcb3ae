/*
 * Turns a page-suggested download name into a bare file name and reserves a new empty file for it.
 * safe_download_name strips path parts, control bytes, leading dots and edge blanks and caps the
 * length; reserve_download_file then creates the plain name or a numbered variant exclusively, so
 * the path it returns held no file before.
 */
#include "shell/backend/gtk/download_target.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace shell::gtk {

namespace {

constexpr std::size_t kMaxNameBytes = 200;
constexpr int kMaxNumbered = 999;

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// Cuts at most `limit` bytes without splitting a UTF-8 sequence.
std::string cut_utf8(std::string text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

}  // namespace

std::string safe_download_name(std::string_view suggested) {
  if (auto slash = suggested.find_last_of("/\\"); slash != std::string_view::npos)
    suggested.remove_prefix(slash + 1);
  std::string name;
  for (char c : suggested) {
    const auto byte = static_cast<unsigned char>(c);
    // Only C0 control bytes and DEL go; bytes from 0x80 up stay, so UTF-8 names survive.
    if (byte < 0x20 || byte == 0x7F) continue;
    name += c;
  }
  std::size_t start = 0;
  while (start < name.size() && (name[start] == '.' || is_blank(name[start]))) ++start;
  name.erase(0, start);
  while (!name.empty() && is_blank(name.back())) name.pop_back();
  name = cut_utf8(std::move(name), kMaxNameBytes);
  return name.empty() ? std::string("download") : name;
}

std::expected<std::filesystem::path, Error> reserve_download_file(
    const std::filesystem::path& folder, const std::string& name) {
  const std::filesystem::path plain(name);
  const std::string stem = plain.stem().string();
  const std::string extension = plain.extension().string();
  // Number 0 is the name as given; 1 to 999 put " (n)" before the extension, so "archive.tar.gz"
  // becomes "archive.tar (1).gz", and at most 1000 names are tried.
  for (int number = 0; number <= kMaxNumbered; ++number) {
    const std::filesystem::path candidate =
        folder / (number == 0 ? name : stem + " (" + std::to_string(number) + ")" + extension);
    // O_EXCL also refuses a symbolic link in the way, so nothing that exists is ever touched.
    const int file = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file >= 0) {
      ::close(file);
      return candidate;
    }
    // Only EEXIST moves on to the next number; any other failure ends the search at once.
    if (errno != EEXIST)
      return std::unexpected(Error("cannot save the download in " + folder.string(),
                                   candidate.string() + ": " + std::strerror(errno)));
  }
  return std::unexpected(Error("too many downloads named " + name));
}

}  // namespace shell::gtk

/*
 * Reads the process's arguments, working directory and executable path on Linux through /proc and
 * std::filesystem. Each failure becomes an Error, or an empty list for the arguments.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "shell/platform/process.h"

namespace shell {

std::vector<std::string> process_arguments() {
  // The kernel keeps the arguments as NUL-terminated strings one after another.
  std::FILE* file = std::fopen("/proc/self/cmdline", "rb");
  if (file == nullptr) return {};
  std::string data;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
    data.append(buffer, got);
  std::fclose(file);
  std::vector<std::string> arguments;
  std::size_t start = 0;
  while (start < data.size()) {
    // A last argument that lacks its NUL is still taken to the end of the data. "a\0b\0" splits
    // into "a" and "b", with no empty item after them.
    std::size_t end = data.find('\0', start);
    if (end == std::string::npos) end = data.size();
    arguments.push_back(data.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

std::expected<std::string, Error> current_directory() {
  std::error_code error;
  auto path = std::filesystem::current_path(error);
  if (error) return std::unexpected(Error("cannot read the working directory: " + error.message()));
  // On Linux, string() gives the native bytes unchanged, and they are returned as the text.
  return path.string();
}

std::expected<std::filesystem::path, Error> executable_path() {
  std::error_code error;
  // /proc/self/exe is a link to the running executable, so reading it gives the full path.
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::unexpected(Error("cannot read the executable path: " + error.message()));
  return path;
}

}  // namespace shell

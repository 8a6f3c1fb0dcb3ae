/*
 * Replaces a file by creating a uniquely named temporary beside it, writing and syncing the bytes,
 * then renaming it over the target. The swap is therefore a single rename within one folder. If
 * any step fails, the temporary is removed and the first error is returned, so the target keeps
 * its old content.
 */
#include "shell/backend/gtk/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace shell::gtk {

namespace {

Error file_error(const std::string& what, const std::filesystem::path& path, int error_number) {
  return Error("cannot " + what + " " + path.string() + ": " + std::strerror(error_number));
}

std::expected<void, Error> write_all(int fd, std::string_view content,
                                     const std::filesystem::path& path) {
  // write may take fewer bytes than asked. The loop advances by what was written and retries on
  // EINTR, so a signal does not abort the save.
  while (!content.empty()) {
    ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(file_error("write", path, errno));
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace

std::expected<void, Error> write_file_atomically(const std::filesystem::path& path,
                                                 std::string_view content) {
  std::error_code folder_error;
  std::filesystem::create_directories(path.parent_path(), folder_error);
  if (folder_error)
    return std::unexpected(Error("cannot create the folder " + path.parent_path().string() + ": " +
                                 folder_error.message()));

  // mkstemp rewrites the trailing "XXXXXX" in place, so the buffer must be writable and end with
  // exactly that suffix.
  std::string temporary = path.string() + ".XXXXXX";
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) return std::unexpected(file_error("create a file beside", path, errno));
  ::fchmod(fd, 0644);  // mkstemp makes 0600; these files are ordinary user configuration

  auto written = write_all(fd, content, temporary);
  // Syncing before the rename puts the new bytes on disk before the name points at them.
  if (written && ::fsync(fd) != 0) written = std::unexpected(file_error("flush", temporary, errno));
  // close always runs, but its error is kept only when no earlier step failed.
  if (::close(fd) != 0 && written) written = std::unexpected(file_error("close", temporary, errno));
  if (written && ::rename(temporary.c_str(), path.c_str()) != 0)
    written = std::unexpected(file_error("replace", path, errno));
  // The temporary is removed only on failure; after a successful rename it no longer exists under
  // that name.
  if (!written) ::unlink(temporary.c_str());
  return written;
}

}  // namespace shell::gtk

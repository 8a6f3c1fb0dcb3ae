#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "shell/platform/posix_handles.h"
#include "shell/platform/replace_file.h"

namespace shell {
namespace {

Error system_error(const std::string& what, int error_number) {
  return Error(what + ": " + std::strerror(error_number));
}

std::expected<void, Error> write_all(int fd, std::string_view content,
                                     const std::string& temporary_name) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(system_error("cannot write " + temporary_name, errno));
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// Makes the rename itself durable; a folder that cannot be synced costs durability only.
void sync_folder(const std::filesystem::path& folder) {
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) ::fsync(fd.get());
}

}  // namespace

std::expected<void, Error> replace_file(const std::filesystem::path& path, std::string_view content,
                                        Flush flush) {
  const std::filesystem::path folder = path.parent_path();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error)
    return std::unexpected(Error("cannot create " + folder.string() + ": " + error.message()));

  // One writer per user at a time (the single-instance lock), so a per-process name suffices.
  std::filesystem::path temporary = path;
  temporary += ".tmp-" + std::to_string(::getpid());
  std::expected<void, Error> written;
  {
    UniqueFd fd(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!fd) return std::unexpected(system_error("cannot create " + temporary.string(), errno));
    written = write_all(fd.get(), content, temporary.string());
    // Once fsync has succeeded the data is on disk, so an error from the close adds nothing.
    if (written && flush == Flush::ToDisk && ::fsync(fd.get()) != 0)
      written = std::unexpected(system_error("cannot flush " + temporary.string(), errno));
  }
  if (written && ::rename(temporary.c_str(), path.c_str()) != 0)
    written = std::unexpected(system_error("cannot replace " + path.string(), errno));
  if (!written) {
    ::unlink(temporary.c_str());
    return written;
  }
  if (flush == Flush::ToDisk) sync_folder(folder);
  return {};
}

}  // namespace shell

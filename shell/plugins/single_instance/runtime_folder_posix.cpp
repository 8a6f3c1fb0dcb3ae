#include "shell/plugins/single_instance/runtime_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace shell::single_instance {
namespace {

Error system_error(std::string what, const std::filesystem::path& path, int code) {
  return Error(what + " " + path.string() + ": " + std::strerror(code));
}

}  // namespace

std::optional<Error> check_private_folder(const std::filesystem::path& folder, uid_t uid) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) return system_error("cannot inspect", folder, errno);
  if (!S_ISDIR(info.st_mode)) return Error("not a directory: " + folder.string());
  if (info.st_uid != uid) return Error("owned by another user: " + folder.string());
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    return Error("open to other users: " + folder.string());
  }
  return std::nullopt;
}

std::expected<std::filesystem::path, Error> private_folder(const std::filesystem::path& parent,
                                                           std::string_view name, uid_t uid) {
  const std::filesystem::path folder = parent / name;
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return std::unexpected(system_error("cannot create", folder, errno));
  }
  if (auto refusal = check_private_folder(folder, uid)) return std::unexpected(*refusal);
  return folder;
}

std::expected<std::filesystem::path, Error> private_runtime_folder() {
  const uid_t uid = ::geteuid();
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') {
    const std::filesystem::path folder(runtime);
    if (auto refusal = check_private_folder(folder, uid)) return std::unexpected(*refusal);
    return folder;
  }
  return private_folder("/tmp", "pellary-runtime-" + std::to_string(uid), uid);
}

std::expected<std::optional<UniqueFd>, Error> try_lock_exclusive(
    const std::filesystem::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd) return std::unexpected(system_error("cannot open", path, errno));
  while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return std::optional<UniqueFd>{};
    if (errno != EINTR) return std::unexpected(system_error("cannot lock", path, errno));
  }
  return std::optional<UniqueFd>{std::move(fd)};
}

}  // namespace shell::single_instance

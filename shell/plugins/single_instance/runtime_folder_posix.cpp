/*
 * Chooses and checks the folder where the Linux carrier's lock file and socket live, creating it
 * when needed, and takes the lock that decides the first launch. private_runtime_folder prefers
 * XDG_RUNTIME_DIR, else a per-host subfolder of the cache folder. Every folder it returns has
 * passed check_private_folder.
 */
#include "shell/plugins/single_instance/runtime_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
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
  // lstat, not stat: a symbolic link is judged as itself, so it fails the directory test below.
  if (::lstat(folder.c_str(), &info) != 0) return system_error("cannot inspect", folder, errno);
  if (!S_ISDIR(info.st_mode)) return Error("not a directory: " + folder.string());
  if (info.st_uid != uid) return Error("owned by another user: " + folder.string());
  // Any group or other bit counts, read and execute included; only a mode such as 0700 passes.
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    return Error("open to other users: " + folder.string());
  }
  return std::nullopt;
}

std::expected<std::filesystem::path, Error> private_folder(const std::filesystem::path& parent,
                                                           std::string_view name, uid_t uid) {
  const std::filesystem::path folder = parent / name;
  // An existing entry is accepted here, and then it must pass the same check as a new one.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return std::unexpected(system_error("cannot create", folder, errno));
  }
  if (auto refusal = check_private_folder(folder, uid)) return std::unexpected(*refusal);
  return folder;
}

std::optional<Error> check_parent_folder(const std::filesystem::path& folder, uid_t uid) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return system_error("cannot inspect", folder, errno);
  if (!S_ISDIR(info.st_mode)) return Error("not a directory: " + folder.string());
  // Root-owned parents such as /home pass. stat follows links, so the folder a link points to is
  // the one judged.
  if (info.st_uid != uid && info.st_uid != 0) {
    return Error("owned by another user: " + folder.string());
  }
  // Mode 1777 passes because of its sticky bit, while 0775 is refused.
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0) {
    return Error("writable by other users: " + folder.string());
  }
  return std::nullopt;
}

std::expected<std::filesystem::path, Error> user_cache_folder() {
  std::filesystem::path folder;
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && cache[0] == '/') {
    folder = cache;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
      const passwd* entry = ::getpwuid(::geteuid());
      home = entry != nullptr ? entry->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] != '/') return std::unexpected(Error("no home folder"));
    folder = std::filesystem::path(home) / ".cache";
  }
  // Made the way the XDG rules ask: missing folders only for this user.
  std::filesystem::path made;
  // Walks from the root: for /home/u/.cache it tries /home, /home/u and /home/u/.cache, leaving
  // existing folders as they are. The root and the empty part after a trailing slash are skipped.
  for (const auto& part : folder.lexically_normal()) {
    made /= part;
    if (part.empty() || made == made.root_path()) continue;
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
      return std::unexpected(system_error("cannot create", made, errno));
    }
  }
  return folder.lexically_normal();
}

std::expected<std::filesystem::path, Error> private_runtime_folder() {
  const uid_t uid = ::geteuid();
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative value is ignored. The runtime folder is used directly, with no subfolder, so it
  // must itself be private.
  if (runtime != nullptr && runtime[0] == '/') {
    const std::filesystem::path folder(runtime);
    if (auto refusal = check_private_folder(folder, uid)) return std::unexpected(*refusal);
    return folder;
  }
  auto cache = user_cache_folder();
  if (!cache) return std::unexpected(cache.error());
  if (auto refusal = check_parent_folder(*cache, uid)) return std::unexpected(*refusal);
  // One folder per machine: a home folder shared between machines must not let a launch on one
  // find the lock of an instance running on another.
  std::array<char, 256> host{};
  // The buffer starts zeroed and one byte is held back, so the name stays terminated even when it
  // is truncated. A failure leaves the bare prefix.
  if (::gethostname(host.data(), host.size() - 1) != 0) host[0] = '\0';
  std::string name = "pellary-runtime-" + std::string(host.data());
  // Keeps the name a single path component.
  std::replace(name.begin(), name.end(), '/', '_');
  return private_folder(*cache, name, uid);
}

std::expected<std::optional<UniqueFd>, Error> try_lock_exclusive(
    const std::filesystem::path& path) {
  // O_NOFOLLOW refuses a symbolic link at the lock path. O_CLOEXEC keeps spawned programs from
  // inheriting the descriptor, and with it the lock.
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd) return std::unexpected(system_error("cannot open", path, errno));
  while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    // EWOULDBLOCK means another process holds the lock, which is reported as an empty optional
    // rather than an error; EINTR retries the call.
    if (errno == EWOULDBLOCK) return std::optional<UniqueFd>{};
    if (errno != EINTR) return std::unexpected(system_error("cannot lock", path, errno));
  }
  return std::optional<UniqueFd>{std::move(fd)};
}

}  // namespace shell::single_instance

// Where the Linux carrier keeps its lock file and socket: a folder only this user can enter.
#pragma once

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>

#include "shell/platform/error.h"
#include "shell/platform/posix_handles.h"

namespace shell::single_instance {

// $XDG_RUNTIME_DIR when it is set and absolute, else "pellary-runtime-<host name>" in the user's
// cache folder ($XDG_CACHE_HOME, else ~/.cache), which no other user can make first as a shared
// /tmp name would let them. Either must pass the check of `private_folder`, and the cache folder
// must be one that no other user can rename things in.
std::expected<std::filesystem::path, Error> private_runtime_folder();

// The user's cache folder, created (0700, with any missing parents) when missing.
std::expected<std::filesystem::path, Error> user_cache_folder();

// The refusal of a folder in which other users could replace what this user makes: one owned by
// another user (root excepted), or writable by group or others without the sticky bit.
std::optional<Error> check_parent_folder(const std::filesystem::path& folder, uid_t uid);

// `parent`/`name`, created with mode 0700 when missing. Refused unless it is a directory (not a
// link to one) owned by `uid` that neither group nor others may enter.
std::expected<std::filesystem::path, Error> private_folder(const std::filesystem::path& parent,
                                                           std::string_view name, uid_t uid);

// The refusal of `private_folder` for an existing path; nothing when it is fine.
std::optional<Error> check_private_folder(const std::filesystem::path& folder, uid_t uid);

// Takes an exclusive lock on `path` (created when missing) that lasts as long as the returned
// descriptor; nothing when another process holds it.
std::expected<std::optional<UniqueFd>, Error> try_lock_exclusive(const std::filesystem::path& path);

}  // namespace shell::single_instance

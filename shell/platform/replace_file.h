// Writing a file so that a crash or power cut while saving leaves the old content or the new one,
// never a part of either.
#pragma once

#include <expected>
#include <filesystem>
#include <string_view>

#include "shell/platform/error.h"

namespace shell {

// How far a replacement goes before it returns.
enum class Flush {
  // The new content is on disk: for files that hold what cannot be made again.
  ToDisk,
  // The rename is atomic, but a crash soon after may lose the change or leave a new file empty:
  // for files the program writes afresh at every start. Spares waiting for the disk.
  RenameOnly,
};

// Creates the folder of `path` and its missing parents, writes `content` to a new file in that
// folder, flushes it to disk (as `flush` says) and renames it over `path`. On failure `path` is
// left as it was.
std::expected<void, Error> replace_file(const std::filesystem::path& path, std::string_view content,
                                        Flush flush = Flush::ToDisk);

}  // namespace shell

// Writing a file so that a crash or power cut while saving leaves the old content or the new one,
// never a part of either.
#pragma once

#include <expected>
#include <filesystem>
#include <string_view>

#include "shell/platform/error.h"

namespace shell {

// Creates the folder of `path` and its missing parents, writes `content` to a new file in that
// folder, flushes it to disk and renames it over `path`. On failure `path` is left as it was.
std::expected<void, Error> replace_file(const std::filesystem::path& path,
                                        std::string_view content);

}  // namespace shell

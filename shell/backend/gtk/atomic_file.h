// Replacing a file so that readers see the old or the new content, never a part of either.
#pragma once

#include <expected>
#include <filesystem>
#include <string_view>

#include "shell/error.h"

namespace shell::gtk {

// Writes `content` to a new file beside `path`, flushes it to disk and renames it over `path`.
// Creates missing parent folders.
std::expected<void, Error> write_file_atomically(const std::filesystem::path& path,
                                                 std::string_view content);

}  // namespace shell::gtk

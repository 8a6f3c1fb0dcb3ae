// Where a download is saved: a plain file name made from the name the page suggests, in a folder,
// under a name that no file has yet.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "shell/platform/error.h"

namespace shell::gtk {

// The last path part of `suggested` without control characters, leading dots or surrounding
// blanks, at most 200 bytes (cut at a character boundary); "download" when nothing is left.
std::string safe_download_name(std::string_view suggested);

// Creates an empty file for `name` in `folder`, never replacing or following anything: "name.ext",
// else "name (1).ext", "name (2).ext", ... The file is the caller's to fill.
std::expected<std::filesystem::path, Error> reserve_download_file(
    const std::filesystem::path& folder, const std::string& name);

}  // namespace shell::gtk

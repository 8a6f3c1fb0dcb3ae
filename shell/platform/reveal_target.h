// What revealing an item in the file manager may show: the item's folder, never the item itself.
#pragma once

#include <expected>
#include <filesystem>

#include "shell/platform/error.h"

namespace shell {

struct RevealTarget {
  std::filesystem::path item;    // absolute and normalised, no trailing separator
  std::filesystem::path folder;  // the existing folder that holds it (the root for the root)
  friend bool operator==(const RevealTarget&, const RevealTarget&) = default;
};

// Makes `path` absolute (against the current folder) and removes "." and ".." parts and trailing
// separators, so that "report.pdf/." names the file and its folder is the one shown. An item that
// does not exist, or whose folder is not a folder, is an error.
std::expected<RevealTarget, Error> reveal_target(const std::filesystem::path& path);

}  // namespace shell

#include "shell/platform/reveal_target.h"

#include <system_error>

namespace shell {

std::expected<RevealTarget, Error> reveal_target(const std::filesystem::path& path) {
  if (path.empty()) return std::unexpected(Error("no item to reveal"));
  std::error_code error;
  std::filesystem::path item = std::filesystem::absolute(path, error).lexically_normal();
  if (error) return std::unexpected(Error("cannot resolve " + path.string()));
  // "folder/" normalises to itself; its parent is the folder, so drop the separator first.
  if (!item.has_filename() && item != item.root_path()) item = item.parent_path();
  // The entry itself must exist; a link is revealed as the link, wherever it points.
  if (!std::filesystem::exists(std::filesystem::symlink_status(item, error)))
    return std::unexpected(Error("no such item: " + item.string()));
  std::filesystem::path folder = item.has_relative_path() ? item.parent_path() : item;
  if (!std::filesystem::is_directory(folder, error))
    return std::unexpected(Error("not in a folder: " + item.string()));
  return RevealTarget{std::move(item), std::move(folder)};
}

}  // namespace shell

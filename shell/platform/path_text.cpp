/*
 * Converts between UTF-8 text and paths by copying the bytes through std::u8string, so no locale
 * or code page is involved.
 */
#include "shell/platform/path_text.h"

namespace shell {

std::filesystem::path path_from_utf8(std::string_view text) {
  std::u8string units(text.begin(), text.end());
  return std::filesystem::path(units);
}

std::string utf8_from_path(const std::filesystem::path& path) {
  std::u8string units = path.u8string();
  return std::string(units.begin(), units.end());
}

}  // namespace shell

// Paths as UTF-8 text on every platform.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace shell {

std::filesystem::path path_from_utf8(std::string_view text);
std::string utf8_from_path(const std::filesystem::path& path);

}  // namespace shell

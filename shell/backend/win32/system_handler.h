// The system's default handler for addresses, and the file manager.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/platform/error.h"

namespace shell::win32 {

// ShellExecuteExW with the address as the file, no verb and no owner window; does not wait for
// the program that it starts.
std::expected<void, Error> open_with_default_handler(const std::wstring& address);

// Opens each item's folder with the item selected.
std::expected<void, Error> reveal_in_file_manager(const std::vector<std::filesystem::path>& paths);

}  // namespace shell::win32

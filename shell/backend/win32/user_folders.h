// The user's known folders.
#pragma once

#include <expected>
#include <filesystem>

#include "shell/backend/backend.h"

namespace shell::win32 {

std::expected<std::filesystem::path, Error> known_user_folder(UserFolder folder);

}  // namespace shell::win32

// Showing files selected in the user's file manager.
#pragma once

#include <expected>
#include <filesystem>
#include <vector>

#include "shell/platform/error.h"

namespace shell::gtk {

// Asks the file manager (org.freedesktop.FileManager1.ShowItems on the session bus) to show the
// items selected in their folders; when no file manager answers, opens each item's folder with
// xdg-open instead. Paths are normalised first; an item that does not exist is an error and
// nothing is shown.
std::expected<void, Error> reveal_in_file_manager(const std::vector<std::filesystem::path>& paths);

}  // namespace shell::gtk

// The GTK carrier's own way in, for what only it needs to be told.
#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "shell/backend/backend.h"

namespace shell::gtk {

// The GTK backend, loading the web-process module that carries page messages from
// `page_extension_folder`; an empty folder means beside the program, else the install location.
// Tests name the build tree's folder.
std::expected<std::unique_ptr<Backend>, Error> make_gtk_backend(
    std::string identifier, std::filesystem::path page_extension_folder);

}  // namespace shell::gtk

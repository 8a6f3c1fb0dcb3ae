// Where WebKit's web process finds the shell's page-channel module, and how it is handed over.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>

namespace shell::gtk {

// The first folder that holds the module: `chosen` when given, else the folder
// "pellary-web-extensions" beside the program, else the install location. None when the module is
// nowhere: pages then use the script message handler.
std::optional<std::filesystem::path> page_extension_folder(const std::filesystem::path& chosen);

// Tells the context's web processes to load the module from `folder` with the channel's names.
void use_page_extension(WebKitWebContext* context, const std::filesystem::path& folder);

}  // namespace shell::gtk

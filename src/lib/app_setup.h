// The setup hook: runs once when the event loop has started, and opens the window "main" on the
// dealer web application.
#pragma once

#include <expected>
#include <string>

#include "shell/backend/backend.h"
#include "shell/platform/error.h"
#include "shell/runtime/app_handle.h"
#include "src/lib/app_address.h"

namespace app {

std::expected<void, shell::Error> app_setup(const shell::AppHandle& app);

// Everything the window "main" is built with; its navigation handler owns a copy of `app` and
// of the address.
shell::WebviewWindowSpec main_window_spec(const shell::AppHandle& app,
                                          const shell::web::Url& address, std::string page_script);

}  // namespace app

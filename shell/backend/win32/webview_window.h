// The window with its web view.
#pragma once

#include <expected>
#include <memory>

#include "shell/backend/backend.h"

namespace shell::win32 {

std::expected<std::unique_ptr<BackendWindow>, Error> create_webview_window(
    WebviewWindowSpec spec, WindowCallbacks callbacks);

}  // namespace shell::win32

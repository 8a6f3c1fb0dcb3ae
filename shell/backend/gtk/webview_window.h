// A GTK window holding one WebKit web view, as the shell's BackendWindow.
#pragma once

#include <webkit2/webkit2.h>

#include <expected>
#include <memory>

#include "shell/backend/backend.h"
#include "shell/platform/error.h"

namespace shell::gtk {

// Builds, shows (unless its settings say otherwise) and starts loading the window. `context` gives
// the web view its data folders; `filter_store` keeps the compiled navigation filters.
std::expected<std::unique_ptr<BackendWindow>, Error> create_webview_window(
    WebKitWebContext* context, WebKitUserContentFilterStore* filter_store, WebviewWindowSpec spec,
    WindowCallbacks callbacks);

}  // namespace shell::gtk

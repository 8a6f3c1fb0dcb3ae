// The window with its web view.
#pragma once

#include <expected>
#include <memory>
#include <span>

#include "shell/backend/backend.h"
#include "shell/backend/win32/webview_runtime.h"

namespace shell::win32 {

inline constexpr char missing_runtime_error[] = "the WebView2 runtime is not installed";
inline constexpr char unsupported_runtime_error[] =
    "this build of Pellary cannot host the WebView2 web view yet";

// Builds the window, then its web view with the runtime found under `runtime_keys`. Without a
// runtime the user is told so in a dialog and the build fails.
std::expected<std::unique_ptr<BackendWindow>, Error> create_webview_window(
    WebviewWindowSpec spec, WindowCallbacks callbacks,
    std::span<const RuntimeVersionKey> runtime_keys);

inline std::expected<std::unique_ptr<BackendWindow>, Error> create_webview_window(
    WebviewWindowSpec spec, WindowCallbacks callbacks) {
  const auto keys = documented_runtime_version_keys();
  return create_webview_window(std::move(spec), std::move(callbacks), keys);
}

}  // namespace shell::win32

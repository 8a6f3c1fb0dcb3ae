#include "shell/backend/win32/webview_window.h"

#include "shell/backend/win32/native_window.h"

namespace shell::win32 {

std::expected<std::unique_ptr<BackendWindow>, Error> create_webview_window(
    WebviewWindowSpec spec, WindowCallbacks callbacks,
    std::span<const RuntimeVersionKey> runtime_keys) {
  auto window = NativeWindow::create(spec, std::move(callbacks));
  if (!window) return std::unexpected(window.error());

  if (!find_webview_runtime(runtime_keys)) {
    // No owner: the window is still hidden, and the dialog must show in the task bar.
    show_missing_runtime_dialog(nullptr);
    return std::unexpected(Error(missing_runtime_error));
  }
  // Hosting needs the WebView2 SDK's loader, which this build does not have.
  return std::unexpected(Error(unsupported_runtime_error));
}

}  // namespace shell::win32

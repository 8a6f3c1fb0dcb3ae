#include "shell/backend/win32/webview_window.h"

namespace shell::win32 {

std::expected<std::unique_ptr<BackendWindow>, Error> create_webview_window(WebviewWindowSpec,
                                                                           WindowCallbacks) {
  return std::unexpected(Error("this build of Pellary cannot host the WebView2 web view yet"));
}

}  // namespace shell::win32

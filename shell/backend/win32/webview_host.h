// The WebView2 web view inside a window: built asynchronously (the environment and then the
// controller arrive through the message loop), kept over the client area, and wired to the
// shell's navigation handler and page messages.
#pragma once

#include <windows.h>

#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "shell/backend/backend.h"
#include "shell/backend/win32/native_window.h"
#include "shell/backend/win32/webview2/environment.h"

namespace shell::win32 {

// What every web view of the process is built with.
struct WebviewRuntime {
  webview2::CreateEnvironmentFunction create_environment = nullptr;
  std::wstring user_data_folder;
  // Runs a task on the main thread, from the message loop; callable from any thread.
  std::function<void(std::function<void()>)> post_to_main;
};

// Top-level documents only: the runtime runs document-created scripts in frames too.
std::string top_frame_only(const std::string& script);

// Starts building the web view of `window`. Fails at once when the runtime refuses to start
// the build; a later failure of the build ends the process with a message (the program is its
// web view). Until the web view has loaded its first document, scripts to evaluate wait. Page
// messages and new top-level documents (DocumentStarted) go to `callbacks`.
std::expected<std::unique_ptr<WindowContent>, Error> start_webview(HWND window,
                                                                   const WebviewWindowSpec& spec,
                                                                   const WindowCallbacks& callbacks,
                                                                   const WebviewRuntime& runtime);

}  // namespace shell::win32

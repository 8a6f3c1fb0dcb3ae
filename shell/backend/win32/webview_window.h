// The window with its web view.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/backend/backend.h"
#include "shell/backend/win32/native_window.h"
#include "shell/backend/win32/webview2/environment.h"
#include "shell/backend/win32/webview_runtime.h"

namespace shell::win32 {

inline constexpr char missing_runtime_error[] = "the WebView2 runtime is not installed";

// Where to look for the runtime and what the web views of this process share.
struct WebviewSetup {
  std::vector<RuntimeVersionKey> runtime_keys = documented_runtime_version_keys();
  // The web view's profile (cookies, storage, sign-in).
  std::wstring user_data_folder;
  // Runs a task on the main thread, from the message loop; callable from any thread.
  std::function<void(std::function<void()>)> post_to_main;
};

// The entry point of the runtime client DLL of an installed runtime, or nothing when the DLL
// does not load or lacks it. The DLL stays loaded for the rest of the process.
std::optional<webview2::CreateEnvironmentFunction> load_runtime_client(
    const std::wstring& client_dll);

// Builds the window, then starts building its web view with the runtime found under
// `setup.runtime_keys`. Without a usable runtime the user is told so in a dialog and the build
// fails.
std::expected<std::unique_ptr<NativeWindow>, Error> create_webview_window(
    WebviewWindowSpec spec, WindowCallbacks callbacks, const WebviewSetup& setup);

}  // namespace shell::win32

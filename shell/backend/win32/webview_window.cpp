#include "shell/backend/win32/webview_window.h"

#include <objbase.h>

#include "shell/backend/win32/native_window.h"
#include "shell/backend/win32/webview_host.h"
#include "shell/platform/win32_handles.h"

namespace shell::win32 {

std::optional<webview2::CreateEnvironmentFunction> load_runtime_client(
    const std::wstring& client_dll) {
  // The DLL's own folder is searched for what it needs.
  OwnedModule module(::LoadLibraryExW(client_dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!module) return std::nullopt;
  auto* entry = ::GetProcAddress(module.get(), webview2::create_environment_export);
  if (entry == nullptr) return std::nullopt;
  // Never unloaded: the runtime's objects and queued callbacks may outlive every window.
  module.release();
  return reinterpret_cast<webview2::CreateEnvironmentFunction>(reinterpret_cast<void*>(entry));
}

std::expected<std::unique_ptr<NativeWindow>, Error> create_webview_window(
    WebviewWindowSpec spec, WindowCallbacks callbacks, const WebviewSetup& setup) {
  const WindowCallbacks content_callbacks = callbacks;
  auto window = NativeWindow::create(spec, std::move(callbacks));
  if (!window) return std::unexpected(window.error());

  std::optional<webview2::CreateEnvironmentFunction> create_environment;
  if (auto runtime = locate_webview_runtime(setup.runtime_keys))
    create_environment = load_runtime_client(runtime->client_dll);
  if (!create_environment) {
    // No owner: the window is still hidden, and the dialog must show in the task bar.
    show_missing_runtime_dialog(nullptr);
    return std::unexpected(Error(missing_runtime_error));
  }

  // The runtime's objects live in a single-threaded apartment on this thread, kept for the rest
  // of the process: the runtime may call back until the end.
  if (const HRESULT result = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); FAILED(result)) {
    return std::unexpected(
        Error("the main thread cannot host the web view: it is not a single-threaded COM "
              "apartment"));
  }

  WebviewRuntime runtime{*create_environment, setup.user_data_folder, setup.post_to_main};
  auto content = start_webview((*window)->handle(), spec, content_callbacks, runtime);
  if (!content) return std::unexpected(content.error());
  (*window)->set_content(std::move(*content));
  (*window)->show_as_built();
  return std::move(*window);
}

}  // namespace shell::win32

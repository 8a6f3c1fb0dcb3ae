// A GTK window holding one WebKit web view, as the shell's BackendWindow.
#pragma once

#include <webkit2/webkit2.h>

#include <expected>
#include <memory>
#include <string>

#include "shell/backend/backend.h"
#include "shell/platform/error.h"

namespace shell::gtk {

struct WindowState;

class WebviewWindow final : public BackendWindow {
 public:
  explicit WebviewWindow(std::shared_ptr<WindowState> state);
  ~WebviewWindow() override;

  std::expected<WindowSnapshot, Error> snapshot() const override;
  std::expected<void, Error> set_inner_size(PhysicalSize size) override;
  std::expected<void, Error> set_outer_position(PhysicalPosition position) override;
  std::expected<void, Error> set_decorations(bool decorated) override;
  std::expected<void, Error> set_fullscreen(bool fullscreen) override;
  std::expected<void, Error> maximize() override;
  std::expected<void, Error> unmaximize() override;
  std::expected<void, Error> unminimize() override;
  std::expected<void, Error> show() override;
  std::expected<void, Error> set_focus() override;
  std::expected<void, Error> evaluate_script(const std::string& script) override;

  // Not the shell's: it closes a window by letting go of it. For this carrier's tests.
  std::expected<void, Error> minimize();
  std::expected<void, Error> hide();
  // Closes the window now, without another close request.
  std::expected<void, Error> destroy();
  // The address the web view names now (a load on its way included).
  std::string current_address() const;

 private:
  std::shared_ptr<WindowState> state_;
};

// Builds, shows (unless its settings say otherwise) and starts loading the window. `context` gives
// the web view its data folders; `filter_store` keeps the compiled navigation filters.
std::expected<std::unique_ptr<WebviewWindow>, Error> create_webview_window(
    WebKitWebContext* context, WebKitUserContentFilterStore* filter_store, WebviewWindowSpec spec,
    WindowCallbacks callbacks);

}  // namespace shell::gtk

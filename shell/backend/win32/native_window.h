// A top-level Win32 window with the shell's window operations, in physical pixels.
#pragma once

#include <windows.h>

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "shell/backend/backend.h"
#include "shell/platform/win32_handles.h"

namespace shell::win32 {

// What the window procedure needs; lives as long as the window object.
struct WindowCore;

// What fills the window's client area (its web view). It sees every message of the window before
// the window handles it, and is closed before the window is destroyed.
class WindowContent {
 public:
  virtual ~WindowContent() = default;
  virtual void on_window_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) = 0;
  virtual void close() = 0;
  virtual std::expected<void, Error> evaluate_script(const std::string& script) = 0;
  virtual std::string current_address() const = 0;
};

// The window; without content, evaluating a script is an error and the current address is the
// one it was created with. The web-view window gives it its web view as content.
class NativeWindow : public BackendWindow {
 public:
  // Creates the window hidden, sized to `spec.inner_size` at its monitor's scale; `show_as_built`
  // then shows it when its settings ask for a visible window (maximized when they ask for that).
  static std::expected<std::unique_ptr<NativeWindow>, Error> create(const WebviewWindowSpec& spec,
                                                                    WindowCallbacks callbacks);
  ~NativeWindow() override;

  void show_as_built();
  HWND handle() const;
  void set_content(std::unique_ptr<WindowContent> content);

  std::expected<WindowSnapshot, Error> snapshot() const override;

  // Each part of the snapshot on its own.
  std::expected<std::string, Error> title() const;
  std::expected<PhysicalSize, Error> inner_size() const;
  std::expected<PhysicalSize, Error> outer_size() const;
  std::expected<PhysicalPosition, Error> inner_position() const;
  std::expected<PhysicalPosition, Error> outer_position() const;
  std::expected<double, Error> scale_factor() const;
  std::expected<bool, Error> is_maximized() const;
  std::expected<bool, Error> is_minimized() const;
  std::expected<bool, Error> is_visible() const;
  std::expected<bool, Error> is_decorated() const;
  std::expected<bool, Error> is_fullscreen() const;
  std::expected<bool, Error> is_focused() const;
  std::expected<bool, Error> is_resizable() const;
  std::expected<bool, Error> is_always_on_top() const;
  std::expected<std::optional<Monitor>, Error> current_monitor() const;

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
  std::string current_address() const;

 private:
  explicit NativeWindow(std::unique_ptr<WindowCore> core);
  std::expected<HWND, Error> live_handle() const;

  std::unique_ptr<WindowCore> core_;
};

// An icon handle made from RGBA pixels.
std::expected<OwnedIcon, Error> icon_from_rgba(const IconImage& image);

}  // namespace shell::win32

/*
 * Implements the shell's Win32 top-level window. NativeWindow owns a WindowCore with the handle,
 * the callbacks, the content and the state the system does not keep, such as decorations, full
 * screen and a pending maximize. create passes the core's address as the creation parameter, and
 * window_procedure stores it in the window's user data so later messages find it; messages reach
 * the content first and then become WindowEvents through deliver. Each getter and setter starts
 * with live_handle, so after destruction they fail with the closed-window error. Operations take
 * physical pixels; only the spec's inner size and the minimum inner size are logical and scaled by
 * the window's DPI.
 */
#include "shell/backend/win32/native_window.h"

#include <cmath>
#include <vector>

#include "shell/backend/win32/monitors.h"
#include "shell/backend/win32/system_error.h"
#include "shell/web/utf.h"

namespace shell::win32 {

// Reached by the window procedure through the window's user data; it is allocated before the
// window so its address is fixed from CreateWindowExW on.
struct WindowCore {
  OwnedWindow window;
  WindowCallbacks callbacks;
  // Sees each message before window_procedure's own switch; closed at WM_DESTROY or in the
  // destructor, whichever comes first.
  std::unique_ptr<WindowContent> content;
  std::string address;
  // Logical units, scaled by the window's DPI each time WM_GETMINMAXINFO asks.
  std::optional<LogicalSize> min_inner_size;
  OwnedIcon icon;
  // Switched on only as the last step of create, so messages sent by CreateWindowExW, SetWindowPos
  // and WM_SETICON there reach no handler.
  bool deliver_events = false;  // not while the window is being created
  // Set by destroy() and at WM_DESTROY; tells the destructor the system is already destroying the
  // handle, so it only releases it.
  bool being_destroyed = false;
  bool visible_when_built = true;
  // Kept here because in full screen the style lacks the decorations whatever this says.
  bool decorated = true;
  bool fullscreen = false;
  // A maximize asked for before the window is shown: show() uses it once, maximize and unmaximize
  // clear it, and is_maximized counts it meanwhile.
  bool maximize_when_shown = false;
  // What leaving full screen restores.
  LONG_PTR style_before_fullscreen = 0;
  WINDOWPLACEMENT placement_before_fullscreen{};
};

namespace {

constexpr wchar_t window_class_name[] = L"PellaryWindow";
constexpr double standard_dpi = 96.0;
// The bits removed for a borderless window and restored for a framed one; WS_THICKFRAME among them
// is the draggable border.
constexpr LONG_PTR decoration_styles =
    WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

Error closed_window_error() {
  return Error("the window has been destroyed");
}

// Rounds to the nearest pixel: 800 logical at 144 DPI gives lround(1200.0) = 1200, and 101 at 120
// DPI gives lround(126.25) = 126.
LONG physical(double logical, UINT dpi) {
  return std::lround(logical * dpi / standard_dpi);
}

// The outer size of a window of `style` whose client area is `client`.
std::expected<RECT, Error> outer_rect_for_client(HWND window, LONG width, LONG height) {
  // Starting at the origin makes the adjusted rectangle's width and height the whole outer size;
  // the frame extends left and top into negative values. The style and DPI are read now, so the
  // answer follows set_decorations and monitor changes.
  RECT rect{0, 0, width, height};
  const auto style = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE));
  const auto ex_style = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE));
  if (!::AdjustWindowRectExForDpi(&rect, style, FALSE, ex_style, ::GetDpiForWindow(window))) {
    return std::unexpected(last_system_error("AdjustWindowRectExForDpi"));
  }
  return rect;
}

void deliver(WindowCore& core, const WindowEvent& event) {
  // Events raised before creation finishes are dropped.
  if (!core.deliver_events) return;
  // A copy: the handler may destroy the window and, with it, `core`.
  auto handler = core.callbacks.on_event;
  if (handler) handler(event);
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // The first message that carries the creation parameter; storing it here lets this and every
  // later message find the core, while any message before it goes straight to DefWindowProcW.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* core = reinterpret_cast<WindowCore*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  // Also taken after WM_NCDESTROY or the destructor has cleared the user data.
  if (core == nullptr) return ::DefWindowProcW(window, message, wparam, lparam);
  if (core->content) core->content->on_window_message(window, message, wparam, lparam);

  switch (message) {
    // Turns the logical minimum client size into a minimum outer tracking size at the current DPI;
    // if the adjustment fails the system's default minimum stays.
    case WM_GETMINMAXINFO:
      if (core->min_inner_size) {
        const UINT dpi = ::GetDpiForWindow(window);
        auto outer = outer_rect_for_client(window, physical(core->min_inner_size->width, dpi),
                                           physical(core->min_inner_size->height, dpi));
        if (outer) {
          auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
          info->ptMinTrackSize = {outer->right - outer->left, outer->bottom - outer->top};
        }
      }
      return 0;
    // The system suggests a rectangle scaled for the new DPI; applying it keeps the window's size
    // in step with the new scale.
    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      ::SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SIZE:
      // The new client width and height, in physical pixels, from the low and high words of
      // lparam.
      deliver(*core, {WindowEvent::Kind::Resized, {LOWORD(lparam), HIWORD(lparam)}, {}});
      return 0;
    case WM_MOVE: {
      // WM_MOVE's lparam holds the client origin, so the outer rectangle is read to report the
      // outer position.
      RECT outer{};
      ::GetWindowRect(window, &outer);
      deliver(*core, {WindowEvent::Kind::Moved, {}, {outer.left, outer.top}});
      return 0;
    }
    case WM_CLOSE:
      // The shell decides whether the window closes.
      deliver(*core, {WindowEvent::Kind::CloseRequested, {}, {}});
      // Returning here keeps DefWindowProcW from destroying the window.
      return 0;
    case WM_DESTROY:
      // Content closes before the Destroyed event, whose handler may drop the NativeWindow and the
      // core with it; nothing of the core is touched after the delivery.
      core->being_destroyed = true;
      if (core->content) core->content->close();
      deliver(*core, {WindowEvent::Kind::Destroyed, {}, {}});
      return 0;
    case WM_NCDESTROY:
      // The last message the window receives: the handle is let go without a second destroy and
      // the user data cleared, so live_handle reports the window as closed from here on.
      core->window.release();
      ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      break;
    case WM_ACTIVATE:
      // Activation, not keyboard focus: the focus moves on to the web view inside.
      deliver(*core, {LOWORD(wparam) == WA_INACTIVE ? WindowEvent::Kind::Unfocused
                                                    : WindowEvent::Kind::Focused,
                      {},
                      {}});
      // Falls through to DefWindowProcW so the default activation handling still runs.
      break;
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

bool register_window_class() {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = &window_procedure;
  window_class.hInstance = ::GetModuleHandleW(nullptr);
  window_class.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  // A system colour index plus one, as the class background convention requires.
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  window_class.lpszClassName = window_class_name;
  // A second registration fails with ERROR_CLASS_ALREADY_EXISTS, which counts as success so every
  // create may call this.
  return ::RegisterClassExW(&window_class) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

std::expected<void, Error> checked(BOOL succeeded, const char* what) {
  if (!succeeded) return std::unexpected(last_system_error(what));
  return {};
}

// Moving or resizing a maximized window first restores it.
void leave_maximized(HWND window) {
  if (::IsZoomed(window)) ::ShowWindow(window, SW_RESTORE);
}

}  // namespace

// Builds a 32-bit top-down DIB section as the colour bitmap, copies the pixels in with red and
// blue swapped, pairs it with an all-zero one-bit mask and joins them with CreateIconIndirect.
std::expected<OwnedIcon, Error> icon_from_rgba(const IconImage& image) {
  // A 2×3 image must carry exactly 24 bytes; zero width or height is refused, and the 64-bit
  // product keeps large sizes from wrapping.
  if (image.width == 0 || image.height == 0 ||
      image.rgba.size() != 4ull * image.width * image.height) {
    return std::unexpected(Error("the icon's pixels do not match its size"));
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = static_cast<LONG>(image.width);
  // A negative height makes row 0 the top row, matching the order of the RGBA bytes.
  info.bmiHeader.biHeight = -static_cast<LONG>(image.height);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  OwnedBitmap colour(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!colour) return std::unexpected(last_system_error("CreateDIBSection"));
  auto* bgra = static_cast<std::uint8_t*>(bits);
  // Bitmap bytes are in BGRA order: a half-opaque red pixel (255, 0, 0, 128) is stored as 0, 0,
  // 255, 128.
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    bgra[i] = image.rgba[i + 2];
    bgra[i + 1] = image.rgba[i + 1];
    bgra[i + 2] = image.rgba[i];
    bgra[i + 3] = image.rgba[i + 3];
  }
  // The alpha channel decides; an all-black mask draws every pixel through it.
  const std::size_t mask_row_bytes = ((image.width + 15) / 16) * 2;
  std::vector<std::uint8_t> mask_bits(mask_row_bytes * image.height, 0);
  OwnedBitmap mask(::CreateBitmap(static_cast<int>(image.width), static_cast<int>(image.height), 1,
                                  1, mask_bits.data()));
  if (!mask) return std::unexpected(last_system_error("CreateBitmap"));
  // TRUE makes it an icon, for which the hotspot fields are ignored; CreateIconIndirect copies
  // both bitmaps, so their owners free them on return.
  ICONINFO parts{TRUE, 0, 0, mask.get(), colour.get()};
  OwnedIcon icon(::CreateIconIndirect(&parts));
  if (!icon) return std::unexpected(last_system_error("CreateIconIndirect"));
  return icon;
}

std::expected<std::unique_ptr<NativeWindow>, Error> NativeWindow::create(
    const WebviewWindowSpec& spec, WindowCallbacks callbacks) {
  if (!register_window_class()) return std::unexpected(last_system_error("RegisterClassExW"));
  // Made before the window because its address goes in as lpCreateParams.
  auto core = std::make_unique<WindowCore>();
  core->callbacks = std::move(callbacks);
  core->address = spec.address.href();
  core->min_inner_size = spec.min_inner_size;

  // WS_VISIBLE is absent, so the window stays hidden until show_as_built or show.
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  HWND window = ::CreateWindowExW(0, window_class_name, web::wide_from_utf8(spec.title).c_str(),
                                  style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                  nullptr, nullptr, ::GetModuleHandleW(nullptr), core.get());
  // No NativeWindow exists yet, so the core is simply freed on this return.
  if (window == nullptr) return std::unexpected(last_system_error("CreateWindowExW"));
  core->window.reset(window);
  // From here an early return drops `result`, whose destructor detaches the core and resets the
  // window handle.
  std::unique_ptr<NativeWindow> result(new NativeWindow(std::move(core)));

  // The DPI of the monitor the window was placed on: at 144 DPI a logical inner size of 800×600
  // becomes a 1200×900 client area plus the frame.
  const UINT dpi = ::GetDpiForWindow(window);
  auto outer = outer_rect_for_client(window, physical(spec.inner_size.width, dpi),
                                     physical(spec.inner_size.height, dpi));
  if (!outer) return std::unexpected(outer.error());
  // SWP_NOMOVE keeps the default position chosen by CW_USEDEFAULT.
  if (!::SetWindowPos(window, nullptr, 0, 0, outer->right - outer->left, outer->bottom - outer->top,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)) {
    return std::unexpected(last_system_error("SetWindowPos"));
  }
  // One handle serves as both big and small icon; the core owns it, so it lives as long as the
  // window uses it.
  if (spec.icon) {
    auto icon = icon_from_rgba(*spec.icon);
    if (!icon) return std::unexpected(icon.error());
    result->core_->icon = std::move(*icon);
    ::SendMessageW(window, WM_SETICON, ICON_BIG,
                   reinterpret_cast<LPARAM>(result->core_->icon.get()));
    ::SendMessageW(window, WM_SETICON, ICON_SMALL,
                   reinterpret_cast<LPARAM>(result->core_->icon.get()));
  }
  result->core_->maximize_when_shown = spec.maximized;
  result->core_->visible_when_built = spec.visible;
  // From here on, events reach the shell's callbacks.
  result->core_->deliver_events = true;
  return result;
}

// A maximized spec is shown maximized through show(), which reads maximize_when_shown.
void NativeWindow::show_as_built() {
  if (core_->visible_when_built) (void)show();
}

NativeWindow::NativeWindow(std::unique_ptr<WindowCore> core) : core_(std::move(core)) {}

// Closes the content while the window still exists, then clears the user data so the WM_DESTROY
// and WM_NCDESTROY that follow find no core and deliver no events.
NativeWindow::~NativeWindow() {
  if (core_->content) {
    core_->content->close();
    core_->content.reset();
  }
  if (core_->window) {
    // Dropping the object closes the window quietly.
    ::SetWindowLongPtrW(core_->window.get(), GWLP_USERDATA, 0);
    if (core_->being_destroyed) {
      core_->window.release();  // dropped from its own Destroyed event
    } else {
      core_->window.reset();
    }
  }
}

HWND NativeWindow::handle() const {
  return core_->window.get();
}

void NativeWindow::set_content(std::unique_ptr<WindowContent> content) {
  core_->content = std::move(content);
}

// Empty once WM_NCDESTROY has let the handle go, so every operation after destruction fails with
// closed_window_error.
std::expected<HWND, Error> NativeWindow::live_handle() const {
  if (!core_->window) return std::unexpected(closed_window_error());
  return core_->window.get();
}

std::expected<WindowSnapshot, Error> NativeWindow::snapshot() const {
  WindowSnapshot now;
  // Every part fails alike when the window is gone; the first failure is the answer.
  std::optional<Error> failed;
  // A failed part leaves its field at its default and only the first error is kept.
  const auto take = [&failed](auto answer, auto& field) {
    if (answer)
      field = std::move(*answer);
    else if (!failed)
      failed = answer.error();
  };
  take(title(), now.title);
  take(inner_size(), now.inner_size);
  take(outer_size(), now.outer_size);
  take(inner_position(), now.inner_position);
  take(outer_position(), now.outer_position);
  take(scale_factor(), now.scale_factor);
  take(is_maximized(), now.maximized);
  take(is_minimized(), now.minimized);
  take(is_visible(), now.visible);
  take(is_decorated(), now.decorated);
  take(is_fullscreen(), now.fullscreen);
  take(is_focused(), now.focused);
  take(is_resizable(), now.resizable);
  take(is_always_on_top(), now.always_on_top);
  take(current_monitor(), now.monitor);
  if (failed) return std::unexpected(*failed);
  return now;
}

std::expected<std::string, Error> NativeWindow::title() const {
  auto window = live_handle();
  if (!window) return std::unexpected(window.error());
  // Room for the terminator; GetWindowTextW returns how many characters it copied, and the string
  // is cut to that count.
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(*window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(*window, text.data(), static_cast<int>(text.size()))));
  return web::utf8_from_wide(text);
}

std::expected<PhysicalSize, Error> NativeWindow::inner_size() const {
  auto window = live_handle();
  if (!window) return std::unexpected(window.error());
  RECT rect{};
  if (!::GetClientRect(*window, &rect)) return std::unexpected(last_system_error("GetClientRect"));
  // The client rectangle's origin is 0,0, so right and bottom are the width and height.
  return PhysicalSize{static_cast<std::uint32_t>(rect.right),
                      static_cast<std::uint32_t>(rect.bottom)};
}

std::expected<PhysicalSize, Error> NativeWindow::outer_size() const {
  auto window = live_handle();
  if (!window) return std::unexpected(window.error());
  RECT rect{};
  if (!::GetWindowRect(*window, &rect)) return std::unexpected(last_system_error("GetWindowRect"));
  return PhysicalSize{static_cast<std::uint32_t>(rect.right - rect.left),
                      static_cast<std::uint32_t>(rect.bottom - rect.top)};
}

std::expected<PhysicalPosition, Error> NativeWindow::inner_position() const {
  auto window = live_handle();
  if (!window) return std::unexpected(window.error());
  // The client origin mapped to screen coordinates, which differs from the outer position by the
  // frame.
  POINT origin{0, 0};
  if (!::ClientToScreen(*window, &origin))
    return std::unexpected(last_system_error("ClientToScreen"));
  return PhysicalPosition{origin.x, origin.y};
}

std::expected<PhysicalPosition, Error> NativeWindow::outer_position() const {
  auto window = live_handle();
  if (!window) return std::unexpected(window.error());
  RECT rect{};
  if (!::GetWindowRect(*window, &rect)) return std::unexpected(last_system_error("GetWindowRect"));
  return PhysicalPosition{rect.left, rect.top};
}

std::expected<double, Error> NativeWindow::scale_factor() const {
  auto window = live_handle();
  if (!window) return std::unexpected(window.error());
  // 96 DPI gives 1.0 and 120 DPI gives 1.25.
  return ::GetDpiForWindow(*window) / standard_dpi;
}

std::expected<bool, Error> NativeWindow::is_maximized() const {
  auto window = live_handle();
  if (!window) return std::unexpected(window.error());
  // A maximize still pending before the first show counts as maximized.
  return ::IsZoomed(*window) != 0 || core_->maximize_when_shown;
}

std::expected<bool, Error> NativeWindow::is_minimized() const {
  auto window = live_handle();
  if (!window) return std::unexpected(window.error());
  return ::IsIconic(*window) != 0;
}

std::expected<bool, Error> NativeWindow::is_visible() const {
  auto window = live_handle();
  if (!window) return std::unexpected(window.error());
  return ::IsWindowVisible(*window) != 0;
}

std::expected<bool, Error> NativeWindow::is_decorated() const {
  auto window = live_handle();
  if (!window) return std::unexpected(window.error());
  return core_->decorated;
}

std::expected<bool, Error> NativeWindow::is_fullscreen() const {
  auto window = live_handle();
  if (!window) return std::unexpected(window.error());
  return core_->fullscreen;
}

std::expected<bool, Error> NativeWindow::is_focused() const {
  auto window = live_handle();
  if (!window) return std::unexpected(window.error());
  // Compares against the foreground window only; which child holds the keyboard focus does not
  // matter.
  return ::GetForegroundWindow() == *window;
}

std::expected<bool, Error> NativeWindow::is_resizable() const {
  auto window = live_handle();
  if (!window) return std::unexpected(window.error());
  // Resizing is never switched off; without decorations the frame to drag is gone.
  return true;
}

std::expected<bool, Error> NativeWindow::is_always_on_top() const {
  auto window = live_handle();
  if (!window) return std::unexpected(window.error());
  return (::GetWindowLongPtrW(*window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

std::expected<std::optional<Monitor>, Error> NativeWindow::current_monitor() const {
  auto window = live_handle();
  if (!window) return std::unexpected(window.error());
  // The nearest monitor, so a window off every screen still gets one; the optional is empty only
  // when describe_monitor fails.
  return describe_monitor(::MonitorFromWindow(*window, MONITOR_DEFAULTTONEAREST));
}

std::expected<void, Error> NativeWindow::set_inner_size(PhysicalSize size) {
  auto window = live_handle();
  if (!window) return std::unexpected(window.error());
  leave_maximized(*window);
  // The requested physical client size becomes an outer size through the current style and DPI.
  auto outer =
      outer_rect_for_client(*window, static_cast<LONG>(size.width), static_cast<LONG>(size.height));
  if (!outer) return std::unexpected(outer.error());
  return checked(
      ::SetWindowPos(*window, nullptr, 0, 0, outer->right - outer->left, outer->bottom - outer->top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE),
      "SetWindowPos");
}

std::expected<void, Error> NativeWindow::set_outer_position(PhysicalPosition position) {
  auto window = live_handle();
  if (!window) return std::unexpected(window.error());
  leave_maximized(*window);
  // Moves the outer top-left corner; the size stays as it is.
  return checked(::SetWindowPos(*window, nullptr, position.x, position.y, 0, 0,
                                SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE),
                 "SetWindowPos");
}

std::expected<void, Error> NativeWindow::set_decorations(bool decorated) {
  auto window = live_handle();
  if (!window) return std::unexpected(window.error());
  core_->decorated = decorated;
  // Decorated adds the frame bits and drops WS_POPUP; undecorated does the reverse, so
  // WS_OVERLAPPEDWINDOW becomes a popup without caption, menu or border.
  const auto with_decorations = [decorated](LONG_PTR style) {
    return decorated ? (style & ~WS_POPUP) | decoration_styles
                     : (style & ~decoration_styles) | WS_POPUP;
  };
  if (core_->fullscreen) {
    // Applied when full screen ends.
    core_->style_before_fullscreen = with_decorations(core_->style_before_fullscreen);
    return {};
  }
  ::SetWindowLongPtrW(*window, GWL_STYLE,
                      with_decorations(::GetWindowLongPtrW(*window, GWL_STYLE)));
  // SWP_FRAMECHANGED makes the system recompute the non-client area for the new style.
  return checked(
      ::SetWindowPos(*window, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED),
      "SetWindowPos");
}

// Entering saves the placement and the style, strips the decorations and covers the whole
// rectangle of the nearest monitor, taskbar included; leaving restores the style, then the
// placement, then recomputes the frame.
std::expected<void, Error> NativeWindow::set_fullscreen(bool fullscreen) {
  auto window = live_handle();
  if (!window) return std::unexpected(window.error());
  // Asking for the current state changes nothing and saves nothing.
  if (fullscreen == core_->fullscreen) return {};
  if (fullscreen) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (!::GetMonitorInfoW(::MonitorFromWindow(*window, MONITOR_DEFAULTTONEAREST), &monitor)) {
      return std::unexpected(last_system_error("GetMonitorInfoW"));
    }
    // GetWindowPlacement requires the length to be set before the call.
    core_->placement_before_fullscreen.length = sizeof(WINDOWPLACEMENT);
    if (!::GetWindowPlacement(*window, &core_->placement_before_fullscreen)) {
      return std::unexpected(last_system_error("GetWindowPlacement"));
    }
    core_->style_before_fullscreen = ::GetWindowLongPtrW(*window, GWL_STYLE);
    core_->fullscreen = true;
    ::SetWindowLongPtrW(*window, GWL_STYLE, core_->style_before_fullscreen & ~decoration_styles);
    const RECT& area = monitor.rcMonitor;
    return checked(::SetWindowPos(*window, HWND_TOP, area.left, area.top, area.right - area.left,
                                  area.bottom - area.top, SWP_NOOWNERZORDER | SWP_FRAMECHANGED),
                   "SetWindowPos");
  }
  core_->fullscreen = false;
  ::SetWindowLongPtrW(*window, GWL_STYLE, core_->style_before_fullscreen);
  if (!::SetWindowPlacement(*window, &core_->placement_before_fullscreen)) {
    return std::unexpected(last_system_error("SetWindowPlacement"));
  }
  return checked(
      ::SetWindowPos(*window, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED),
      "SetWindowPos");
}

std::expected<void, Error> NativeWindow::maximize() {
  auto window = live_handle();
  if (!window) return std::unexpected(window.error());
  // SW_MAXIMIZE also shows a hidden window, so nothing is left pending.
  core_->maximize_when_shown = false;
  ::ShowWindow(*window, SW_MAXIMIZE);
  return {};
}

std::expected<void, Error> NativeWindow::unmaximize() {
  auto window = live_handle();
  if (!window) return std::unexpected(window.error());
  core_->maximize_when_shown = false;
  if (::IsZoomed(*window)) ::ShowWindow(*window, SW_RESTORE);
  return {};
}

std::expected<void, Error> NativeWindow::minimize() {
  auto window = live_handle();
  if (!window) return std::unexpected(window.error());
  ::ShowWindow(*window, SW_MINIMIZE);
  return {};
}

std::expected<void, Error> NativeWindow::unminimize() {
  auto window = live_handle();
  if (!window) return std::unexpected(window.error());
  if (::IsIconic(*window)) ::ShowWindow(*window, SW_RESTORE);
  return {};
}

std::expected<void, Error> NativeWindow::show() {
  auto window = live_handle();
  if (!window) return std::unexpected(window.error());
  ::ShowWindow(*window, core_->maximize_when_shown ? SW_SHOWMAXIMIZED : SW_SHOW);
  core_->maximize_when_shown = false;
  return {};
}

std::expected<void, Error> NativeWindow::hide() {
  auto window = live_handle();
  if (!window) return std::unexpected(window.error());
  ::ShowWindow(*window, SW_HIDE);
  return {};
}

std::expected<void, Error> NativeWindow::set_focus() {
  auto window = live_handle();
  if (!window) return std::unexpected(window.error());
  // The system may refuse the foreground change; this carries no system code, so a plain error is
  // returned.
  if (!::SetForegroundWindow(*window))
    return std::unexpected(Error("the window could not take the focus"));
  return {};
}

std::expected<void, Error> NativeWindow::destroy() {
  auto window = live_handle();
  if (!window) return std::unexpected(window.error());
  // The Destroyed event may end this object's life: nothing of it is used afterwards.
  core_->being_destroyed = true;
  ::DestroyWindow(*window);
  return {};
}

std::expected<void, Error> NativeWindow::evaluate_script(const std::string& script) {
  // A closed window is reported before a missing web view.
  if (!core_->window) return std::unexpected(closed_window_error());
  if (!core_->content) return std::unexpected(Error("the window has no web view"));
  return core_->content->evaluate_script(script);
}

std::string NativeWindow::current_address() const {
  // Without content, the address given at creation is returned.
  return core_->content ? core_->content->current_address() : core_->address;
}

}  // namespace shell::win32

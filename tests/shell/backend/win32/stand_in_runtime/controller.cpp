#include "tests/shell/backend/win32/stand_in_runtime/controller.h"

#include <cstdio>

#include "tests/shell/backend/win32/stand_in_runtime/call_log.h"
#include "tests/shell/backend/win32/stand_in_runtime/message_loop.h"

namespace stand_in {

namespace {

// Writes left,top,right,bottom; an 800 by 600 rectangle at the origin becomes 0,0,800,600.
std::string rect_text(const RECT& rect) {
  return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
         std::to_string(rect.right) + "," + std::to_string(rect.bottom);
}

// %g keeps the log short: 1.0 is written as 1 and 1.25 as 1.25.
std::string number_text(double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%g", value);
  return text;
}

// Writes one out parameter and returns E_POINTER for a null pointer, so every getter checks its
// argument the same way.
template <class T>
HRESULT give(T* out, T value) {
  if (out == nullptr) return E_POINTER;
  *out = value;
  return S_OK;
}

}  // namespace

// A browser exit reported by the web view closes the controller through the same close_now path as
// Close, with its own reason. The surface starts with zero size and takes its place only when the
// host sets the bounds.
Controller::Controller(HWND parent)
    : parent_(parent), web_view_(make<WebView>([this] { close_now("browser process exited"); })) {
  // A plain static control stands for the web view's surface inside the host's window.
  surface_.reset(::CreateWindowExW(0, L"STATIC", L"WebView2 stand-in", WS_CHILD | WS_VISIBLE, 0, 0,
                                   0, 0, parent, nullptr, ::GetModuleHandleW(nullptr), nullptr));
}

Controller::~Controller() {
  // A controller released without Close still shuts down, and the distinct reason in the log shows
  // that Close was skipped. After Close this call does nothing, because closed_ is already set.
  close_now("released without Close");
}

void* Controller::interface_for(REFIID iid) {
  // ICoreWebView2Controller2 extends the first interface, so one pointer answers both IDs. When
  // newer interfaces are off, Controller2 is refused and the host sees a first-release runtime.
  if (IsEqualGUID(iid, webview2::iid<ICoreWebView2Controller>) ||
      (newer_interfaces() && IsEqualGUID(iid, webview2::iid<ICoreWebView2Controller2>))) {
    return static_cast<ICoreWebView2Controller2*>(this);
  }
  return nullptr;
}

HRESULT Controller::enter(std::string_view call, std::string_view detail, bool after_close_ok) {
  // The thread check comes first, so a call from another thread fails before it is logged here or
  // touches any state.
  if (!on_owner_thread(call)) return RPC_E_WRONG_THREAD;
  if (detail.empty()) {
    log_line({call});
  } else {
    log_line({call, detail});
  }
  // After Close, only calls passing after_close_ok (the remove_ methods) go on. Any other call
  // gets an extra after-close line and fails with ERROR_INVALID_STATE, so tests can spot a host
  // that keeps using a closed controller.
  if (closed_ && !after_close_ok) {
    log_line({"after-close", call});
    return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  }
  return S_OK;
}

void Controller::close_now(const char* why) {
  // The guard makes repeated calls harmless: Close followed by the final Release runs the teardown
  // once.
  if (closed_) return;
  closed_ = true;
  // Destroying the surface removes the child window from the host's window. Clearing the lists
  // then releases the references held on the host's handlers.
  surface_.reset();
  zoom_changed_.clear();
  move_focus_requested_.clear();
  got_focus_.clear();
  lost_focus_.clear();
  accelerator_key_pressed_.clear();
  // Shutting the web view down together with the controller ends the web view's activity as well.
  if (web_view_) web_view_->shut_down();
  log_line({"Controller.closed", why});
}

HRESULT Controller::get_IsVisible(BOOL* value) {
  if (HRESULT entered = enter("Controller.get_IsVisible"); FAILED(entered)) return entered;
  return give(value, visible_);
}

HRESULT Controller::put_IsVisible(BOOL value) {
  if (HRESULT entered = enter("Controller.put_IsVisible", std::to_string(value)); FAILED(entered)) {
    return entered;
  }
  // SW_SHOWNA shows the surface without activating it, so making it visible does not take
  // activation from the host's window.
  visible_ = value;
  ::ShowWindow(surface_.get(), value ? SW_SHOWNA : SW_HIDE);
  return S_OK;
}

HRESULT Controller::get_Bounds(RECT* value) {
  if (HRESULT entered = enter("Controller.get_Bounds"); FAILED(entered)) return entered;
  return give(value, bounds_);
}

HRESULT Controller::put_Bounds(RECT value) {
  if (HRESULT entered = enter("Controller.put_Bounds", rect_text(value)); FAILED(entered)) {
    return entered;
  }
  // RECT holds edges, while MoveWindow wants a position and a size: {10,20,110,220} becomes
  // position 10,20 with size 100 by 200.
  bounds_ = value;
  ::MoveWindow(surface_.get(), value.left, value.top, value.right - value.left,
               value.bottom - value.top, TRUE);
  return S_OK;
}

HRESULT Controller::get_ZoomFactor(double* value) {
  if (HRESULT entered = enter("Controller.get_ZoomFactor"); FAILED(entered)) return entered;
  return give(value, zoom_);
}

HRESULT Controller::put_ZoomFactor(double value) {
  if (HRESULT entered = enter("Controller.put_ZoomFactor", number_text(value)); FAILED(entered)) {
    return entered;
  }
  // Setting the same value raises no event; only a change is reported.
  if (value == zoom_) return S_OK;
  zoom_ = value;
  // The posted task holds its own reference, so the controller outlives it even if the host
  // releases first. The closed_ check inside skips raising the event on a controller closed
  // meanwhile.
  auto self = share_reference(this);
  post_later([self] {
    if (!self->closed_) {
      self->zoom_changed_.raise(static_cast<ICoreWebView2Controller*>(self.get()),
                                static_cast<IUnknown*>(nullptr));
    }
  });
  return S_OK;
}

HRESULT Controller::add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler* handler,
                                          EventRegistrationToken* token) {
  if (HRESULT entered = enter("Controller.add_ZoomFactorChanged"); FAILED(entered)) return entered;
  return zoom_changed_.add(handler, token);
}

HRESULT Controller::remove_ZoomFactorChanged(EventRegistrationToken token) {
  // Removal passes after_close_ok, so unhooking handlers during teardown is not logged as use
  // after close.
  if (HRESULT entered = enter("Controller.remove_ZoomFactorChanged", {}, true); FAILED(entered)) {
    return entered;
  }
  return zoom_changed_.remove(token);
}

HRESULT Controller::SetBoundsAndZoomFactor(RECT bounds, double zoom) {
  if (HRESULT entered = enter("Controller.SetBoundsAndZoomFactor",
                              rect_text(bounds) + " zoom=" + number_text(zoom));
      FAILED(entered)) {
    return entered;
  }
  // Unlike put_ZoomFactor, this sets the zoom without raising ZoomFactorChanged.
  bounds_ = bounds;
  zoom_ = zoom;
  ::MoveWindow(surface_.get(), bounds.left, bounds.top, bounds.right - bounds.left,
               bounds.bottom - bounds.top, TRUE);
  return S_OK;
}

HRESULT Controller::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
  if (HRESULT entered = enter("Controller.MoveFocus", std::to_string(reason)); FAILED(entered)) {
    return entered;
  }
  ::SetFocus(surface_.get());
  return S_OK;
}

HRESULT Controller::add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler* handler,
                                           EventRegistrationToken* token) {
  if (HRESULT entered = enter("Controller.add_MoveFocusRequested"); FAILED(entered)) {
    return entered;
  }
  return move_focus_requested_.add(handler, token);
}

HRESULT Controller::remove_MoveFocusRequested(EventRegistrationToken token) {
  if (HRESULT entered = enter("Controller.remove_MoveFocusRequested", {}, true); FAILED(entered)) {
    return entered;
  }
  return move_focus_requested_.remove(token);
}

HRESULT Controller::add_GotFocus(ICoreWebView2FocusChangedEventHandler* handler,
                                 EventRegistrationToken* token) {
  if (HRESULT entered = enter("Controller.add_GotFocus"); FAILED(entered)) return entered;
  return got_focus_.add(handler, token);
}

HRESULT Controller::remove_GotFocus(EventRegistrationToken token) {
  if (HRESULT entered = enter("Controller.remove_GotFocus", {}, true); FAILED(entered)) {
    return entered;
  }
  return got_focus_.remove(token);
}

HRESULT Controller::add_LostFocus(ICoreWebView2FocusChangedEventHandler* handler,
                                  EventRegistrationToken* token) {
  if (HRESULT entered = enter("Controller.add_LostFocus"); FAILED(entered)) return entered;
  return lost_focus_.add(handler, token);
}

HRESULT Controller::remove_LostFocus(EventRegistrationToken token) {
  if (HRESULT entered = enter("Controller.remove_LostFocus", {}, true); FAILED(entered)) {
    return entered;
  }
  return lost_focus_.remove(token);
}

HRESULT Controller::add_AcceleratorKeyPressed(
    ICoreWebView2AcceleratorKeyPressedEventHandler* handler, EventRegistrationToken* token) {
  if (HRESULT entered = enter("Controller.add_AcceleratorKeyPressed"); FAILED(entered)) {
    return entered;
  }
  return accelerator_key_pressed_.add(handler, token);
}

HRESULT Controller::remove_AcceleratorKeyPressed(EventRegistrationToken token) {
  if (HRESULT entered = enter("Controller.remove_AcceleratorKeyPressed", {}, true);
      FAILED(entered)) {
    return entered;
  }
  return accelerator_key_pressed_.remove(token);
}

HRESULT Controller::get_ParentWindow(HWND* value) {
  if (HRESULT entered = enter("Controller.get_ParentWindow"); FAILED(entered)) return entered;
  return give(value, parent_);
}

HRESULT Controller::put_ParentWindow(HWND value) {
  if (HRESULT entered = enter("Controller.put_ParentWindow"); FAILED(entered)) return entered;
  parent_ = value;
  // The surface can be absent if its window could not be created; then only parent_ changes.
  if (surface_) ::SetParent(surface_.get(), value);
  return S_OK;
}

// Only logged: the surface is a child window, so it already moves with its parent.
HRESULT Controller::NotifyParentWindowPositionChanged() {
  return enter("Controller.NotifyParentWindowPositionChanged");
}

HRESULT Controller::Close() {
  // The host must close the web view while its window still exists.
  if (HRESULT entered =
          enter("Controller.Close", ::IsWindow(parent_) ? "parent=alive" : "parent=destroyed");
      FAILED(entered)) {
    return entered;
  }
  close_now("Close");
  // Taken after close_now has dropped the handler lists, so the count shows what is still alive,
  // including this controller while the host holds it.
  log_line({"live-objects", std::to_string(live_objects().load())});
  return S_OK;
}

HRESULT Controller::get_CoreWebView2(ICoreWebView2** value) {
  if (HRESULT entered = enter("Controller.get_CoreWebView2"); FAILED(entered)) return entered;
  // hand_out adds a reference for the caller, while the controller keeps its own in web_view_.
  return give<ICoreWebView2*>(value, hand_out(web_view_));
}

HRESULT Controller::get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* value) {
  if (HRESULT entered = enter("Controller.get_DefaultBackgroundColor"); FAILED(entered)) {
    return entered;
  }
  return give(value, background_);
}

HRESULT Controller::put_DefaultBackgroundColor(COREWEBVIEW2_COLOR value) {
  if (HRESULT entered = enter("Controller.put_DefaultBackgroundColor",
                              std::to_string(value.A) + "," + std::to_string(value.R) + "," +
                                  std::to_string(value.G) + "," + std::to_string(value.B));
      FAILED(entered)) {
    return entered;
  }
  // Stored and reported back only; the surface's look does not change.
  background_ = value;
  return S_OK;
}

}  // namespace stand_in

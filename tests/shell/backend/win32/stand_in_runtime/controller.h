// The controller: a plain child window of the host's window stands for the web view's surface,
// so tests can see its place and visibility; size, visibility, focus, zoom and the parent's moves
// are logged.
#pragma once

#include "shell/backend/win32/webview2/webview2.h"
#include "shell/platform/win32_handles.h"
#include "tests/shell/backend/win32/stand_in_runtime/com_object.h"
#include "tests/shell/backend/win32/stand_in_runtime/web_view.h"

namespace stand_in {

// Answers ICoreWebView2Controller and, when newer interfaces are on, ICoreWebView2Controller2. It
// owns the web view it hands out and the child window that stands for the surface.
class Controller : public Object<ICoreWebView2Controller2> {
 public:
  explicit Controller(HWND parent);
  ~Controller() override;

  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* value) override;
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT value) override;
  HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* value) override;
  HRESULT STDMETHODCALLTYPE put_ZoomFactor(double value) override;
  HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(
      ICoreWebView2ZoomFactorChangedEventHandler* handler, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double zoom) override;
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override;
  HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(
      ICoreWebView2MoveFocusRequestedEventHandler* handler, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_GotFocus(ICoreWebView2FocusChangedEventHandler* handler,
                                         EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_LostFocus(ICoreWebView2FocusChangedEventHandler* handler,
                                          EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE
  add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* handler,
                            EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* value) override;
  HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND value) override;
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override;
  HRESULT STDMETHODCALLTYPE Close() override;
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** value) override;
  HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* value) override;
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR value) override;

 protected:
  void* interface_for(REFIID iid) override;

 private:
  // The prologue of every COM method: checks the thread, logs the call and its detail, and refuses
  // calls after Close unless after_close_ok is set. The caller returns any failure unchanged.
  HRESULT enter(std::string_view call, std::string_view detail = {}, bool after_close_ok = false);
  // The single teardown path, harmless to call again; why goes into the Controller.closed log
  // line.
  void close_now(const char* why);

  // The host's window, used as given and checked with IsWindow when Close is called.
  HWND parent_;
  // Destroyed in close_now, which takes it out of the host's window.
  shell::OwnedWindow surface_;
  // The controller's own reference; get_CoreWebView2 adds one for the host on each call.
  ComPtr<WebView> web_view_;
  // Empty until the host sets the bounds, matching the zero-sized surface.
  RECT bounds_{};
  double zoom_ = 1.0;
  BOOL visible_ = TRUE;
  // Opaque white, in the struct's A, R, G, B field order.
  COREWEBVIEW2_COLOR background_{255, 255, 255, 255};
  // Set only by close_now and never cleared; read by enter and by the posted zoom event.
  bool closed_ = false;
  // Every handler list is cleared in close_now, which releases the host's handlers.
  Handlers<ICoreWebView2ZoomFactorChangedEventHandler> zoom_changed_;
  Handlers<ICoreWebView2MoveFocusRequestedEventHandler> move_focus_requested_;
  Handlers<ICoreWebView2FocusChangedEventHandler> got_focus_;
  Handlers<ICoreWebView2FocusChangedEventHandler> lost_focus_;
  Handlers<ICoreWebView2AcceleratorKeyPressedEventHandler> accelerator_key_pressed_;
};

}  // namespace stand_in

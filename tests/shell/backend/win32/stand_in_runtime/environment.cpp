/*
 * Implements the environment that creates controllers. CreateCoreWebView2Controller checks its
 * arguments at once, then posts the creation to the message loop. The result reaches the host's
 * completion handler later, never inside the call. The version string is handed back as a fresh
 * CoTaskMemAlloc copy.
 */
#include "tests/shell/backend/win32/stand_in_runtime/environment.h"

#include "tests/shell/backend/win32/stand_in_runtime/call_log.h"
#include "tests/shell/backend/win32/stand_in_runtime/controller.h"
#include "tests/shell/backend/win32/stand_in_runtime/message_loop.h"

namespace stand_in {

Environment::Environment(std::string version) : version_(std::move(version)) {}

HRESULT Environment::CreateCoreWebView2Controller(
    HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
  STAND_IN_OWNER_THREAD("Environment.CreateCoreWebView2Controller");
  log_line({"Environment.CreateCoreWebView2Controller",
            ::IsWindow(parent) ? "parent=window" : "parent=invalid"});
  if (handler == nullptr) return E_POINTER;
  if (!::IsWindow(parent)) return E_INVALIDARG;
  // The posted task keeps its own reference to the handler, so the host may release its reference
  // as soon as this call returns.
  auto done = share_reference(handler);
  post_later([done, parent] {
    // The parent is checked again when the task runs, since it may have been destroyed in between;
    // in that case the handler gets E_ABORT and no controller.
    if (!::IsWindow(parent)) {
      log_line({"Environment.CreateCoreWebView2Controller", "parent went away"});
      done->Invoke(E_ABORT, nullptr);
      return;
    }
    auto controller = make<Controller>(parent);
    // The handler receives a borrowed pointer: a host that keeps the controller must add a
    // reference. Otherwise the controller is destroyed when controller goes out of scope, taking
    // the released-without-Close path.
    done->Invoke(S_OK, controller.get());
  });
  return S_OK;
}

HRESULT Environment::CreateWebResourceResponse(IStream*, int, LPCWSTR, LPCWSTR,
                                               ICoreWebView2WebResourceResponse**) {
  STAND_IN_OWNER_THREAD("Environment.CreateWebResourceResponse");
  log_line({"Environment.CreateWebResourceResponse"});
  return E_NOTIMPL;
}

HRESULT Environment::get_BrowserVersionString(LPWSTR* value) {
  STAND_IN_OWNER_THREAD("Environment.get_BrowserVersionString");
  log_line({"Environment.get_BrowserVersionString"});
  if (value == nullptr) return E_POINTER;
  *value = task_mem_copy(version_);
  return S_OK;
}

HRESULT Environment::add_NewBrowserVersionAvailable(
    ICoreWebView2NewBrowserVersionAvailableEventHandler* handler, EventRegistrationToken* token) {
  STAND_IN_OWNER_THREAD("Environment.add_NewBrowserVersionAvailable");
  log_line({"Environment.add_NewBrowserVersionAvailable"});
  return new_version_.add(handler, token);
}

HRESULT Environment::remove_NewBrowserVersionAvailable(EventRegistrationToken token) {
  STAND_IN_OWNER_THREAD("Environment.remove_NewBrowserVersionAvailable");
  log_line({"Environment.remove_NewBrowserVersionAvailable"});
  return new_version_.remove(token);
}

}  // namespace stand_in

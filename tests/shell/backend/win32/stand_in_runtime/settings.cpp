#include "tests/shell/backend/win32/stand_in_runtime/settings.h"

#include "tests/shell/backend/win32/stand_in_runtime/call_log.h"
#include "tests/shell/backend/win32/stand_in_runtime/message_loop.h"

namespace stand_in {

void* Settings::interface_for(REFIID iid) {
  // The base interface is always answered, whatever newer_interfaces() reports.
  if (IsEqualGUID(iid, webview2::iid<ICoreWebView2Settings>)) {
    return static_cast<ICoreWebView2Settings*>(this);
  }
  // When newer_interfaces() is false, a query for any newer settings interface gets nullptr, so
  // the host sees only the base interface.
  if (!newer_interfaces()) return nullptr;
  for (const GUID& newer :
       {webview2::iid<ICoreWebView2Settings2>, webview2::iid<ICoreWebView2Settings3>,
        webview2::iid<ICoreWebView2Settings4>, webview2::iid<ICoreWebView2Settings5>,
        webview2::iid<ICoreWebView2Settings6>, webview2::iid<ICoreWebView2Settings7>,
        webview2::iid<ICoreWebView2Settings8>, webview2::iid<ICoreWebView2Settings9>}) {
    // One pointer serves all eight IIDs because each newer settings interface extends the one
    // before it, so the Settings9 vtable begins with every earlier one.
    if (IsEqualGUID(iid, newer)) return static_cast<ICoreWebView2Settings9*>(this);
  }
  return nullptr;
}

// `stored` is taken by value, so a get never changes the field; a null out pointer gives E_POINTER
// after the thread check.
HRESULT Settings::get_flag(const char* call, BOOL stored, BOOL* value) {
  STAND_IN_OWNER_THREAD(call);
  if (value == nullptr) return E_POINTER;
  *value = stored;
  return S_OK;
}

HRESULT Settings::put_flag(const char* call, BOOL& stored, BOOL value) {
  STAND_IN_OWNER_THREAD(call);
  stored = value;
  // BOOL is logged as its integer, so put_IsScriptEnabled(FALSE) logs
  // "Settings.put_IsScriptEnabled" with "0".
  log_line({call, std::to_string(value)});
  return S_OK;
}

HRESULT Settings::get_UserAgent(LPWSTR* value) {
  STAND_IN_OWNER_THREAD("Settings.get_UserAgent");
  if (value == nullptr) return E_POINTER;
  *value = task_mem_copy(user_agent_);
  return S_OK;
}

HRESULT Settings::put_UserAgent(LPCWSTR value) {
  STAND_IN_OWNER_THREAD("Settings.put_UserAgent");
  // Kept as UTF-8 and turned back into a task-memory wide string on each get, so the logged text
  // is what a later get returns.
  user_agent_ = utf8(value);
  log_line({"Settings.put_UserAgent", user_agent_});
  return S_OK;
}

HRESULT Settings::get_HiddenPdfToolbarItems(COREWEBVIEW2_PDF_TOOLBAR_ITEMS* value) {
  STAND_IN_OWNER_THREAD("Settings.get_HiddenPdfToolbarItems");
  if (value == nullptr) return E_POINTER;
  *value = hidden_pdf_items_;
  return S_OK;
}

HRESULT Settings::put_HiddenPdfToolbarItems(COREWEBVIEW2_PDF_TOOLBAR_ITEMS value) {
  STAND_IN_OWNER_THREAD("Settings.put_HiddenPdfToolbarItems");
  hidden_pdf_items_ = value;
  // The flags enum is logged as its integer value, the same way the boolean puts are.
  log_line({"Settings.put_HiddenPdfToolbarItems", std::to_string(value)});
  return S_OK;
}

}  // namespace stand_in

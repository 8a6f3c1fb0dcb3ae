#include "tests/shell/backend/win32/stand_in_runtime/event_args.h"

#include "tests/shell/backend/win32/stand_in_runtime/call_log.h"
#include "tests/shell/backend/win32/stand_in_runtime/message_loop.h"

namespace stand_in {

namespace {

template <class T>
HRESULT give(T* out, T value) {
  if (out == nullptr) return E_POINTER;
  *out = value;
  return S_OK;
}

// Returns E_OUTOFMEMORY when the copy could not be allocated, so a caller never gets S_OK together
// with a null string.
HRESULT give_text(LPWSTR* out, std::string_view text) {
  if (out == nullptr) return E_POINTER;
  *out = task_mem_copy(text);
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Decodes a JSON string literal; false for anything else (a number, an object, bad escapes).
bool json_string_value(std::string_view json, std::wstring& out) {
  // A literal needs both quotes, so a pair of quotes with nothing between them is the smallest
  // accepted input and decodes to an empty string.
  if (json.size() < 2 || json.front() != '"' || json.back() != '"') return false;
  const std::wstring wide = utf16(json.substr(1, json.size() - 2));
  for (std::size_t i = 0; i < wide.size(); ++i) {
    wchar_t c = wide[i];
    // An unescaped quote inside means the text is more than one string literal, as in "a""b".
    if (c == L'"') return false;
    if (c != L'\\') {
      out += c;
      continue;
    }
    // A backslash as the last character has nothing to escape.
    if (++i == wide.size()) return false;
    switch (wide[i]) {
      case L'"':
        out += L'"';
        break;
      case L'\\':
        out += L'\\';
        break;
      case L'/':
        out += L'/';
        break;
      case L'b':
        out += L'\b';
        break;
      case L'f':
        out += L'\f';
        break;
      case L'n':
        out += L'\n';
        break;
      case L'r':
        out += L'\r';
        break;
      case L't':
        out += L'\t';
        break;
      case L'u': {
        // Four hex digits must follow the u: with the u at index i, the last digit sits at i + 4,
        // which must still lie inside the string.
        if (i + 4 >= wide.size()) return false;
        // The four digits are read as hexadecimal into one UTF-16 unit, so 0041 becomes A. A
        // surrogate pair arrives as two escapes and is appended one unit at a time.
        out += static_cast<wchar_t>(std::stoi(std::string(wide.begin() + static_cast<long>(i) + 1,
                                                          wide.begin() + static_cast<long>(i) + 5),
                                              nullptr, 16));
        // Skips the four digits; the loop's ++i then moves past the last one.
        i += 4;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

}  // namespace

// -- NavigationStarting -----------------------------------------------------------------------

NavigationStartingArgs::NavigationStartingArgs(std::string uri, bool redirected, UINT64 id,
                                               COREWEBVIEW2_NAVIGATION_KIND kind)
    : uri_(std::move(uri)), redirected_(redirected), id_(id), kind_(kind) {}

void* NavigationStartingArgs::interface_for(REFIID iid) {
  if (IsEqualGUID(iid, webview2::iid<ICoreWebView2NavigationStartingEventArgs>)) {
    return static_cast<ICoreWebView2NavigationStartingEventArgs*>(this);
  }
  // When newer interfaces are off, only the first interface is answered, so a host asking for
  // Args2 or Args3 gets E_NOINTERFACE.
  if (!newer_interfaces()) return nullptr;
  if (IsEqualGUID(iid, webview2::iid<ICoreWebView2NavigationStartingEventArgs2>) ||
      IsEqualGUID(iid, webview2::iid<ICoreWebView2NavigationStartingEventArgs3>)) {
    // Args3 extends Args2, which extends the first interface, so one pointer answers all three
    // IDs.
    return static_cast<ICoreWebView2NavigationStartingEventArgs3*>(this);
  }
  return nullptr;
}

HRESULT NavigationStartingArgs::get_Uri(LPWSTR* value) {
  STAND_IN_OWNER_THREAD("NavigationStartingArgs.get_Uri");
  return give_text(value, uri_);
}
HRESULT NavigationStartingArgs::get_IsUserInitiated(BOOL* value) {
  STAND_IN_OWNER_THREAD("NavigationStartingArgs.get_IsUserInitiated");
  // Every navigation here counts as not started by the user.
  return give<BOOL>(value, FALSE);
}
HRESULT NavigationStartingArgs::get_IsRedirected(BOOL* value) {
  STAND_IN_OWNER_THREAD("NavigationStartingArgs.get_IsRedirected");
  return give<BOOL>(value, redirected_ ? TRUE : FALSE);
}
HRESULT NavigationStartingArgs::get_RequestHeaders(ICoreWebView2HttpRequestHeaders**) {
  return E_NOTIMPL;
}
HRESULT NavigationStartingArgs::get_Cancel(BOOL* value) {
  STAND_IN_OWNER_THREAD("NavigationStartingArgs.get_Cancel");
  return give(value, cancel_);
}
HRESULT NavigationStartingArgs::put_Cancel(BOOL value) {
  STAND_IN_OWNER_THREAD("NavigationStartingArgs.put_Cancel");
  // Only stored here and reported back by get_Cancel.
  cancel_ = value;
  return S_OK;
}
HRESULT NavigationStartingArgs::get_NavigationId(UINT64* value) {
  STAND_IN_OWNER_THREAD("NavigationStartingArgs.get_NavigationId");
  return give(value, id_);
}
HRESULT NavigationStartingArgs::get_AdditionalAllowedFrameAncestors(LPWSTR* value) {
  STAND_IN_OWNER_THREAD("NavigationStartingArgs.get_AdditionalAllowedFrameAncestors");
  return give_text(value, frame_ancestors_);
}
HRESULT NavigationStartingArgs::put_AdditionalAllowedFrameAncestors(LPCWSTR value) {
  STAND_IN_OWNER_THREAD("NavigationStartingArgs.put_AdditionalAllowedFrameAncestors");
  // A null pointer from the host is stored as the text (null), the way utf8 reports it.
  frame_ancestors_ = utf8(value);
  log_line({"NavigationStartingArgs.put_AdditionalAllowedFrameAncestors", frame_ancestors_});
  return S_OK;
}
HRESULT NavigationStartingArgs::get_NavigationKind(COREWEBVIEW2_NAVIGATION_KIND* value) {
  STAND_IN_OWNER_THREAD("NavigationStartingArgs.get_NavigationKind");
  return give(value, kind_);
}

// -- NavigationCompleted ----------------------------------------------------------------------

NavigationCompletedArgs::NavigationCompletedArgs(bool success, COREWEBVIEW2_WEB_ERROR_STATUS status,
                                                 UINT64 id)
    : success_(success), status_(status), id_(id) {}

void* NavigationCompletedArgs::interface_for(REFIID iid) {
  if (IsEqualGUID(iid, webview2::iid<ICoreWebView2NavigationCompletedEventArgs>) ||
      (newer_interfaces() &&
       IsEqualGUID(iid, webview2::iid<ICoreWebView2NavigationCompletedEventArgs2>))) {
    // Args2 extends the first interface, so both IDs share this pointer; Args2 is refused when
    // newer interfaces are off.
    return static_cast<ICoreWebView2NavigationCompletedEventArgs2*>(this);
  }
  return nullptr;
}

HRESULT NavigationCompletedArgs::get_IsSuccess(BOOL* value) {
  STAND_IN_OWNER_THREAD("NavigationCompletedArgs.get_IsSuccess");
  return give<BOOL>(value, success_ ? TRUE : FALSE);
}
HRESULT NavigationCompletedArgs::get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* value) {
  STAND_IN_OWNER_THREAD("NavigationCompletedArgs.get_WebErrorStatus");
  return give(value, status_);
}
HRESULT NavigationCompletedArgs::get_NavigationId(UINT64* value) {
  STAND_IN_OWNER_THREAD("NavigationCompletedArgs.get_NavigationId");
  return give(value, id_);
}
HRESULT NavigationCompletedArgs::get_HttpStatusCode(int* value) {
  STAND_IN_OWNER_THREAD("NavigationCompletedArgs.get_HttpStatusCode");
  // The status code follows success alone: 200 when the navigation succeeded, 0 when it failed.
  return give(value, success_ ? 200 : 0);
}

// -- SourceChanged, WebMessageReceived --------------------------------------------------------

HRESULT SourceChangedArgs::get_IsNewDocument(BOOL* value) {
  STAND_IN_OWNER_THREAD("SourceChangedArgs.get_IsNewDocument");
  return give<BOOL>(value, TRUE);
}

WebMessageArgs::WebMessageArgs(std::string source, std::string json)
    : source_(std::move(source)), json_(std::move(json)) {}

HRESULT WebMessageArgs::get_Source(LPWSTR* value) {
  STAND_IN_OWNER_THREAD("WebMessageArgs.get_Source");
  return give_text(value, source_);
}
HRESULT WebMessageArgs::get_WebMessageAsJson(LPWSTR* value) {
  STAND_IN_OWNER_THREAD("WebMessageArgs.get_WebMessageAsJson");
  return give_text(value, json_);
}
HRESULT WebMessageArgs::TryGetWebMessageAsString(LPWSTR* value) {
  STAND_IN_OWNER_THREAD("WebMessageArgs.TryGetWebMessageAsString");
  if (value == nullptr) return E_POINTER;
  *value = nullptr;
  std::wstring text;
  // Only a JSON string literal is accepted: a message such as 42 or {} fails with E_INVALIDARG,
  // leaving *value null from the line above.
  if (!json_string_value(json_, text)) return E_INVALIDARG;
  *value = static_cast<wchar_t*>(::CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (*value == nullptr) return E_OUTOFMEMORY;
  // std::wstring::copy writes no terminator, so one is added by hand after the copied units.
  text.copy(*value, text.size());
  (*value)[text.size()] = L'\0';
  return S_OK;
}

// -- Deferral, WindowFeatures, NewWindowRequested ---------------------------------------------

Deferral::Deferral(std::function<void()> on_complete) : on_complete_(std::move(on_complete)) {}

HRESULT Deferral::Complete() {
  STAND_IN_OWNER_THREAD("Deferral.Complete");
  // on_complete_ is emptied by the first Complete, so a second call is logged as again and fails
  // with E_UNEXPECTED.
  if (!on_complete_) {
    log_line({"Deferral.Complete", "again"});
    return E_UNEXPECTED;
  }
  // Emptied before running, so a callback that calls Complete again finds the deferral used. The
  // explicit reset matters because a moved-from std::function is not guaranteed to be empty.
  auto complete = std::move(on_complete_);
  on_complete_ = nullptr;
  complete();
  return S_OK;
}

// Fixed defaults: no position or size, and the menu bar, status bar, toolbar and scroll bars all
// shown.
HRESULT WindowFeatures::get_HasPosition(BOOL* value) {
  return give<BOOL>(value, FALSE);
}
HRESULT WindowFeatures::get_HasSize(BOOL* value) {
  return give<BOOL>(value, FALSE);
}
HRESULT WindowFeatures::get_Left(UINT32* value) {
  return give<UINT32>(value, 0);
}
HRESULT WindowFeatures::get_Top(UINT32* value) {
  return give<UINT32>(value, 0);
}
HRESULT WindowFeatures::get_Height(UINT32* value) {
  return give<UINT32>(value, 0);
}
HRESULT WindowFeatures::get_Width(UINT32* value) {
  return give<UINT32>(value, 0);
}
HRESULT WindowFeatures::get_ShouldDisplayMenuBar(BOOL* value) {
  return give<BOOL>(value, TRUE);
}
HRESULT WindowFeatures::get_ShouldDisplayStatus(BOOL* value) {
  return give<BOOL>(value, TRUE);
}
HRESULT WindowFeatures::get_ShouldDisplayToolbar(BOOL* value) {
  return give<BOOL>(value, TRUE);
}
HRESULT WindowFeatures::get_ShouldDisplayScrollBars(BOOL* value) {
  return give<BOOL>(value, TRUE);
}

NewWindowArgs::NewWindowArgs(std::string uri, bool user_initiated)
    : uri_(std::move(uri)), user_initiated_(user_initiated) {}

void* NewWindowArgs::interface_for(REFIID iid) {
  if (IsEqualGUID(iid, webview2::iid<ICoreWebView2NewWindowRequestedEventArgs>)) {
    return static_cast<ICoreWebView2NewWindowRequestedEventArgs*>(this);
  }
  if (!newer_interfaces()) return nullptr;
  if (IsEqualGUID(iid, webview2::iid<ICoreWebView2NewWindowRequestedEventArgs2>) ||
      IsEqualGUID(iid, webview2::iid<ICoreWebView2NewWindowRequestedEventArgs3>)) {
    return static_cast<ICoreWebView2NewWindowRequestedEventArgs3*>(this);
  }
  return nullptr;
}

// Runs after the handlers return; when a handler took a deferral, the log waits for
// Deferral::Complete instead.
void NewWindowArgs::finish_after_handlers() {
  if (!deferred_) log_outcome();
}

void NewWindowArgs::log_outcome() {
  // finished_ keeps the outcome to a single log line, even if both paths reach it.
  if (finished_) return;
  finished_ = true;
  // Neither a new web view nor Handled: the real runtime would open a popup window of its own.
  log_line({"event.NewWindowRequested", uri_, handled_ ? "handled=1" : "handled=0",
            new_window_ ? "new_window=set" : "new_window=none"});
}

HRESULT NewWindowArgs::get_Uri(LPWSTR* value) {
  STAND_IN_OWNER_THREAD("NewWindowArgs.get_Uri");
  return give_text(value, uri_);
}
HRESULT NewWindowArgs::put_NewWindow(ICoreWebView2* value) {
  STAND_IN_OWNER_THREAD("NewWindowArgs.put_NewWindow");
  // Keeps a reference to the web view the host supplies, so log_outcome can report new_window=set.
  new_window_ = share_reference(value);
  return S_OK;
}
HRESULT NewWindowArgs::get_NewWindow(ICoreWebView2** value) {
  STAND_IN_OWNER_THREAD("NewWindowArgs.get_NewWindow");
  return give(value, hand_out(new_window_));
}
HRESULT NewWindowArgs::put_Handled(BOOL value) {
  STAND_IN_OWNER_THREAD("NewWindowArgs.put_Handled");
  handled_ = value;
  return S_OK;
}
HRESULT NewWindowArgs::get_Handled(BOOL* value) {
  STAND_IN_OWNER_THREAD("NewWindowArgs.get_Handled");
  return give(value, handled_);
}
HRESULT NewWindowArgs::get_IsUserInitiated(BOOL* value) {
  STAND_IN_OWNER_THREAD("NewWindowArgs.get_IsUserInitiated");
  return give<BOOL>(value, user_initiated_ ? TRUE : FALSE);
}
HRESULT NewWindowArgs::GetDeferral(ICoreWebView2Deferral** value) {
  STAND_IN_OWNER_THREAD("NewWindowArgs.GetDeferral");
  if (value == nullptr) return E_POINTER;
  // Set before the deferral is handed out, so finish_after_handlers leaves the log to Complete.
  deferred_ = true;
  // The deferral's callback holds a reference to these args, so they stay alive until Complete
  // even after the host releases them.
  auto self = share_reference(this);
  *value = hand_out(make<Deferral>([self] { self->log_outcome(); }));
  return S_OK;
}
HRESULT NewWindowArgs::get_WindowFeatures(ICoreWebView2WindowFeatures** value) {
  STAND_IN_OWNER_THREAD("NewWindowArgs.get_WindowFeatures");
  // Each call makes a new features object, and the caller holds its only reference.
  if (value == nullptr) return E_POINTER;
  *value = hand_out(make<WindowFeatures>());
  return S_OK;
}
HRESULT NewWindowArgs::get_Name(LPWSTR* value) {
  STAND_IN_OWNER_THREAD("NewWindowArgs.get_Name");
  return give_text(value, "");
}
HRESULT NewWindowArgs::get_OriginalSourceFrameInfo(ICoreWebView2FrameInfo**) {
  return E_NOTIMPL;
}

// -- ProcessFailed ----------------------------------------------------------------------------

ProcessFailedArgs::ProcessFailedArgs(COREWEBVIEW2_PROCESS_FAILED_KIND kind) : kind_(kind) {}

void* ProcessFailedArgs::interface_for(REFIID iid) {
  if (IsEqualGUID(iid, webview2::iid<ICoreWebView2ProcessFailedEventArgs>)) {
    return static_cast<ICoreWebView2ProcessFailedEventArgs*>(this);
  }
  if (!newer_interfaces()) return nullptr;
  if (IsEqualGUID(iid, webview2::iid<ICoreWebView2ProcessFailedEventArgs2>) ||
      IsEqualGUID(iid, webview2::iid<ICoreWebView2ProcessFailedEventArgs3>)) {
    // Args3 extends Args2, which extends the first interface, so all three IDs share this pointer;
    // the newer ones are refused when newer interfaces are off.
    return static_cast<ICoreWebView2ProcessFailedEventArgs3*>(this);
  }
  return nullptr;
}

HRESULT ProcessFailedArgs::get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* value) {
  STAND_IN_OWNER_THREAD("ProcessFailedArgs.get_ProcessFailedKind");
  return give(value, kind_);
}
HRESULT ProcessFailedArgs::get_Reason(COREWEBVIEW2_PROCESS_FAILED_REASON* value) {
  STAND_IN_OWNER_THREAD("ProcessFailedArgs.get_Reason");
  // Whatever kind_ holds, every failure is reported as a crash, with exit code -1 and empty
  // descriptions.
  return give(value, COREWEBVIEW2_PROCESS_FAILED_REASON_CRASHED);
}
HRESULT ProcessFailedArgs::get_ExitCode(int* value) {
  STAND_IN_OWNER_THREAD("ProcessFailedArgs.get_ExitCode");
  return give(value, -1);
}
HRESULT ProcessFailedArgs::get_ProcessDescription(LPWSTR* value) {
  STAND_IN_OWNER_THREAD("ProcessFailedArgs.get_ProcessDescription");
  return give_text(value, "");
}
HRESULT ProcessFailedArgs::get_FrameInfosForFailedProcess(ICoreWebView2FrameInfoCollection**) {
  return E_NOTIMPL;
}
HRESULT ProcessFailedArgs::get_FailureSourceModulePath(LPWSTR* value) {
  STAND_IN_OWNER_THREAD("ProcessFailedArgs.get_FailureSourceModulePath");
  return give_text(value, "");
}

}  // namespace stand_in

#include "tests/shell/backend/win32/stand_in_runtime/web_view.h"

#include "tests/shell/backend/win32/stand_in_runtime/call_log.h"
#include "tests/shell/backend/win32/stand_in_runtime/event_args.h"
#include "tests/shell/backend/win32/stand_in_runtime/message_loop.h"
#include "tests/shell/backend/win32/stand_in_runtime/playback.h"

namespace stand_in {

namespace {

// A function-local static, so the pointer starts as nullptr whenever it is first used; the
// constructor, the destructor and shut_down are the only code that changes it.
WebView*& newest_web_view() {
  static WebView* web_view = nullptr;
  return web_view;
}

// Used for the string getters: null out gives E_POINTER, and a failed task-memory copy gives
// E_OUTOFMEMORY.
HRESULT give_text(LPWSTR* out, std::string_view text) {
  if (out == nullptr) return E_POINTER;
  *out = task_mem_copy(text);
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

template <class T>
HRESULT give(T* out, T value) {
  if (out == nullptr) return E_POINTER;
  *out = value;
  return S_OK;
}

}  // namespace

// Returns nullptr when no web view exists or when the newest one was closed or destroyed; an older
// view still open does not become current again.
WebView* current_web_view() {
  return newest_web_view();
}

// The same Settings object is kept for the life of the view, so every get_Settings hands out that
// one object.
WebView::WebView(std::function<void()> on_browser_exit)
    : on_browser_exit_(std::move(on_browser_exit)), settings_(make<Settings>()) {
  // A newer web view replaces the older one as the target of scripted events.
  newest_web_view() = this;
}

WebView::~WebView() {
  // Cleared only if it still points here, so destroying an older view does not unset a newer one.
  if (newest_web_view() == this) newest_web_view() = nullptr;
}

// An empty detail logs just the call name; otherwise the name and the detail go on one log line.
HRESULT WebView::enter(std::string_view call, std::string_view detail, bool after_close_ok) {
  // A call from the wrong thread is neither logged here nor checked against closed_.
  if (!on_owner_thread(call)) return RPC_E_WRONG_THREAD;
  if (detail.empty()) {
    log_line({call});
  } else {
    log_line({call, detail});
  }
  // The call is logged before the closed check, so a refused call shows up as its own line
  // followed by "after-close" and the call name.
  if (closed_ && !after_close_ok) {
    log_line({"after-close", call});
    return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  }
  return S_OK;
}

void WebView::shut_down() {
  // A second call does nothing, so the controller may close more than once.
  if (closed_) return;
  closed_ = true;
  // After this, current_web_view() no longer returns this view, and steps already posted see
  // closed_ and stop.
  if (newest_web_view() == this) newest_web_view() = nullptr;
  for (auto* handlers : {&NavigationStarting_, &FrameNavigationStarting_}) handlers->clear();
  for (auto* handlers : {&NavigationCompleted_, &FrameNavigationCompleted_}) handlers->clear();
  ContentLoading_.clear();
  SourceChanged_.clear();
  HistoryChanged_.clear();
  ScriptDialogOpening_.clear();
  PermissionRequested_.clear();
  ProcessFailed_.clear();
  WebMessageReceived_.clear();
  NewWindowRequested_.clear();
  DocumentTitleChanged_.clear();
  ContainsFullScreenElementChanged_.clear();
  WebResourceRequested_.clear();
  WindowCloseRequested_.clear();
  // Dropping the callback keeps a browser exit that is already posted from closing the controller
  // a second time.
  on_browser_exit_ = nullptr;
}

// -- navigation -------------------------------------------------------------------------------

void WebView::begin_navigation(std::string uri, std::optional<std::string> redirect_to,
                               COREWEBVIEW2_NAVIGATION_KIND kind) {
  // Starts at 1, and the id is shared with frame navigations; a redirect keeps the id of the
  // navigation it came from.
  const UINT64 id = ++last_navigation_id_;
  // The posted step holds a reference of its own, so the view outlives the host's last Release
  // until the step has run.
  auto self = share_reference(this);
  post_later([self, uri = std::move(uri), redirect_to = std::move(redirect_to), id, kind] {
    self->ask_navigation(uri, false, redirect_to, id, kind);
  });
}

// Raises NavigationStarting and, by what the handlers decided, posts the next step. Example:
// page_navigates("a", "b") logs Starting a with redirected=0 and id=N, then Starting b with
// redirected=1 and the same id, then Completed b with success=1.
void WebView::ask_navigation(std::string uri, bool redirected,
                             std::optional<std::string> redirect_to, UINT64 id,
                             COREWEBVIEW2_NAVIGATION_KIND kind) {
  // A view closed between posting and running raises nothing further.
  if (closed_) return;
  auto args = make<NavigationStartingArgs>(uri, redirected, id, kind);
  NavigationStarting_.raise(static_cast<ICoreWebView2*>(this), args.get());
  // Read after every handler has run, so any handler may cancel.
  const bool cancelled = args->cancelled();
  log_line({"event.NavigationStarting", uri, redirected ? "redirected=1" : "redirected=0",
            "id=" + std::to_string(id), cancelled ? "cancel=1" : "cancel=0"});
  auto self = share_reference(this);
  // A cancel ends the chain with a failed completion, even during a redirect, and the source stays
  // as it was.
  if (cancelled) {
    post_later([self, uri, id] { self->finish_navigation(uri, id, false); });
  } else if (redirect_to) {
    // The redirect is passed on as nullopt, so a scripted navigation redirects at most once.
    post_later([self, target = *redirect_to, id, kind] {
      self->ask_navigation(target, true, std::nullopt, id, kind);
    });
  } else {
    post_later([self, uri, id] { self->finish_navigation(uri, id, true); });
  }
}

void WebView::finish_navigation(std::string uri, UINT64 id, bool success) {
  // Checked again here because the view can close between the Starting and Completed steps.
  if (closed_) return;
  if (success) {
    // Set before the events, so a SourceChanged or ContentLoading handler that calls get_Source
    // already sees the new URI.
    source_ = uri;
    auto changed = make<SourceChangedArgs>();
    SourceChanged_.raise(static_cast<ICoreWebView2*>(this), changed.get());
    auto loading = make<ContentLoadingArgs>();
    ContentLoading_.raise(static_cast<ICoreWebView2*>(this),
                          reinterpret_cast<ICoreWebView2ContentLoadingEventArgs*>(
                              static_cast<IUnknown*>(loading.get())));
  }
  // A cancelled navigation ends as the documented OPERATION_CANCELED; the page stays.
  auto args =
      make<NavigationCompletedArgs>(success,
                                    success ? COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN
                                            : COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED,
                                    id);
  // Raised for both outcomes; on success the error status is UNKNOWN.
  NavigationCompleted_.raise(static_cast<ICoreWebView2*>(this), args.get());
  log_line({"event.NavigationCompleted", uri, "id=" + std::to_string(id),
            success ? "success=1" : "success=0"});
  // start_playback acts only on its first call, so only the first successful page load starts the
  // script.
  if (success) start_playback();
}

// A scripted page navigation is always NEW_DOCUMENT; only Reload uses another kind.
void WebView::page_navigates(std::string uri, std::optional<std::string> redirect_to) {
  begin_navigation(std::move(uri), std::move(redirect_to),
                   COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT);
}

// Raises only FrameNavigationStarting and never a completion; a cancel is logged but changes
// nothing.
void WebView::frame_navigates(std::string uri) {
  const UINT64 id = ++last_navigation_id_;
  auto self = share_reference(this);
  post_later([self, uri = std::move(uri), id] {
    // Each posted step checks closed_ through the captured reference, because the view may have
    // closed after posting.
    if (self->closed_) return;
    auto args =
        make<NavigationStartingArgs>(uri, false, id, COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT);
    self->FrameNavigationStarting_.raise(static_cast<ICoreWebView2*>(self.get()), args.get());
    // The handler count is logged so that a test can see how many handlers received the event.
    log_line({"event.FrameNavigationStarting", uri,
              "handlers=" + std::to_string(self->FrameNavigationStarting_.size()),
              args->cancelled() ? "cancel=1" : "cancel=0"});
  });
}

// Raises WebMessageReceived with the given source and JSON and writes no log line of its own.
void WebView::page_posts(std::string source, std::string json) {
  auto self = share_reference(this);
  post_later([self, source = std::move(source), json = std::move(json)] {
    if (self->closed_) return;
    auto args = make<WebMessageArgs>(source, json);
    self->WebMessageReceived_.raise(static_cast<ICoreWebView2*>(self.get()), args.get());
  });
}

void WebView::page_opens_window(std::string uri, bool user_initiated) {
  auto self = share_reference(this);
  post_later([self, uri = std::move(uri), user_initiated] {
    if (self->closed_) return;
    auto args = make<NewWindowArgs>(uri, user_initiated);
    self->NewWindowRequested_.raise(static_cast<ICoreWebView2*>(self.get()), args.get());
    // Runs after every handler has returned.
    args->finish_after_handlers();
  });
}

// The failure is logged before the handlers run, so the log line appears even when no handler is
// registered.
void WebView::process_fails(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  auto self = share_reference(this);
  post_later([self, kind] {
    if (self->closed_) return;
    log_line({"event.ProcessFailed", "kind=" + std::to_string(kind)});
    auto args = make<ProcessFailedArgs>(kind);
    self->ProcessFailed_.raise(static_cast<ICoreWebView2*>(self.get()), args.get());
    // Without its browser process the web view is gone: its controller closes, as it would.
    if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED && self->on_browser_exit_) {
      // Moved into a local before the call because closing the controller calls shut_down, which
      // resets on_browser_exit_ while the callback runs; the move also means the callback can run
      // only once.
      auto exit = std::move(self->on_browser_exit_);
      exit();
    }
  });
}

void WebView::title_changes(std::string title) {
  auto self = share_reference(this);
  post_later([self, title = std::move(title)] {
    if (self->closed_) return;
    // Stored before the event, so a handler that calls get_DocumentTitle reads the new title; the
    // event carries no args object.
    self->title_ = title;
    self->DocumentTitleChanged_.raise(static_cast<ICoreWebView2*>(self.get()),
                                      static_cast<IUnknown*>(nullptr));
    log_line({"event.DocumentTitleChanged", title});
  });
}

// -- the host's calls -------------------------------------------------------------------------

HRESULT WebView::get_Settings(ICoreWebView2Settings** value) {
  if (HRESULT entered = enter("WebView.get_Settings"); FAILED(entered)) return entered;
  return give<ICoreWebView2Settings*>(value, hand_out(settings_));
}

HRESULT WebView::get_Source(LPWSTR* value) {
  if (HRESULT entered = enter("WebView.get_Source"); FAILED(entered)) return entered;
  return give_text(value, source_);
}

HRESULT WebView::Navigate(LPCWSTR uri) {
  // The call is logged before the null check, so a null URI is still logged and then gives
  // E_INVALIDARG.
  if (HRESULT entered = enter("WebView.Navigate", utf8(uri)); FAILED(entered)) return entered;
  if (uri == nullptr) return E_INVALIDARG;
  begin_navigation(utf8(uri), std::nullopt, COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT);
  return S_OK;
}

HRESULT WebView::NavigateToString(LPCWSTR html) {
  if (HRESULT entered = enter("WebView.NavigateToString", utf8(html)); FAILED(entered)) {
    return entered;
  }
  // The HTML is only logged; the page navigates to about:blank, and about:blank becomes the
  // source.
  begin_navigation("about:blank", std::nullopt, COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT);
  return S_OK;
}

HRESULT WebView::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) {
  if (HRESULT entered = enter("WebView.AddScriptToExecuteOnDocumentCreated", utf8(script));
      FAILED(entered)) {
    return entered;
  }
  if (script == nullptr) return E_INVALIDARG;
  // Ids count up per view and are never reused: the first call gets "script-1", the next
  // "script-2".
  const std::string id = "script-" + std::to_string(++last_script_id_);
  if (handler != nullptr) {
    auto done = share_reference(handler);
    // The handler runs later from the message loop, never inside this call; without a handler the
    // id is still used up.
    post_later([done, id] { done->Invoke(S_OK, utf16(id).c_str()); });
  }
  return S_OK;
}

HRESULT WebView::RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) {
  // Only logged, and any id is accepted.
  return enter("WebView.RemoveScriptToExecuteOnDocumentCreated", utf8(id));
}

HRESULT WebView::ExecuteScript(LPCWSTR script,
                               ICoreWebView2ExecuteScriptCompletedHandler* handler) {
  if (HRESULT entered = enter("WebView.ExecuteScript", utf8(script)); FAILED(entered)) {
    return entered;
  }
  if (handler != nullptr) {
    auto done = share_reference(handler);
    // Every script completes with the JSON text null as its result.
    post_later([done] { done->Invoke(S_OK, L"null"); });
  }
  return S_OK;
}

HRESULT WebView::CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT, IStream*,
                                ICoreWebView2CapturePreviewCompletedHandler*) {
  if (HRESULT entered = enter("WebView.CapturePreview"); FAILED(entered)) return entered;
  // The call is logged and then refused; CallDevToolsProtocolMethod,
  // GetDevToolsProtocolEventReceiver and the host-object calls do the same.
  return E_NOTIMPL;
}

HRESULT WebView::Reload() {
  if (HRESULT entered = enter("WebView.Reload"); FAILED(entered)) return entered;
  // Navigates again to the current source with kind RELOAD, through the same chain as a page
  // navigation.
  begin_navigation(source_, std::nullopt, COREWEBVIEW2_NAVIGATION_KIND_RELOAD);
  return S_OK;
}

HRESULT WebView::PostWebMessageAsJson(LPCWSTR json) {
  // The message is only logged; nothing is delivered to the page.
  return enter("WebView.PostWebMessageAsJson", utf8(json));
}

HRESULT WebView::PostWebMessageAsString(LPCWSTR text) {
  return enter("WebView.PostWebMessageAsString", utf8(text));
}

HRESULT WebView::CallDevToolsProtocolMethod(
    LPCWSTR method, LPCWSTR, ICoreWebView2CallDevToolsProtocolMethodCompletedHandler*) {
  if (HRESULT entered = enter("WebView.CallDevToolsProtocolMethod", utf8(method));
      FAILED(entered)) {
    return entered;
  }
  return E_NOTIMPL;
}

HRESULT WebView::get_BrowserProcessId(UINT32* value) {
  if (HRESULT entered = enter("WebView.get_BrowserProcessId"); FAILED(entered)) return entered;
  return give<UINT32>(value, ::GetCurrentProcessId());
}

HRESULT WebView::get_CanGoBack(BOOL* value) {
  if (HRESULT entered = enter("WebView.get_CanGoBack"); FAILED(entered)) return entered;
  // No history is kept, so both CanGoBack and CanGoForward stay FALSE, and GoBack and GoForward
  // only log.
  return give<BOOL>(value, FALSE);
}

HRESULT WebView::get_CanGoForward(BOOL* value) {
  if (HRESULT entered = enter("WebView.get_CanGoForward"); FAILED(entered)) return entered;
  return give<BOOL>(value, FALSE);
}

HRESULT WebView::GoBack() {
  return enter("WebView.GoBack");
}
HRESULT WebView::GoForward() {
  return enter("WebView.GoForward");
}

HRESULT WebView::GetDevToolsProtocolEventReceiver(LPCWSTR event,
                                                  ICoreWebView2DevToolsProtocolEventReceiver**) {
  if (HRESULT entered = enter("WebView.GetDevToolsProtocolEventReceiver", utf8(event));
      FAILED(entered)) {
    return entered;
  }
  return E_NOTIMPL;
}

HRESULT WebView::Stop() {
  return enter("WebView.Stop");
}

HRESULT WebView::get_DocumentTitle(LPWSTR* value) {
  if (HRESULT entered = enter("WebView.get_DocumentTitle"); FAILED(entered)) return entered;
  return give_text(value, title_);
}

HRESULT WebView::AddHostObjectToScript(LPCWSTR name, VARIANT*) {
  if (HRESULT entered = enter("WebView.AddHostObjectToScript", utf8(name)); FAILED(entered)) {
    return entered;
  }
  return E_NOTIMPL;
}

HRESULT WebView::RemoveHostObjectFromScript(LPCWSTR name) {
  if (HRESULT entered = enter("WebView.RemoveHostObjectFromScript", utf8(name)); FAILED(entered)) {
    return entered;
  }
  return E_NOTIMPL;
}

HRESULT WebView::OpenDevToolsWindow() {
  return enter("WebView.OpenDevToolsWindow");
}

HRESULT WebView::get_ContainsFullScreenElement(BOOL* value) {
  if (HRESULT entered = enter("WebView.get_ContainsFullScreenElement"); FAILED(entered)) {
    return entered;
  }
  return give<BOOL>(value, FALSE);
}

HRESULT WebView::AddWebResourceRequestedFilter(LPCWSTR uri,
                                               COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  // The detail is the URI followed by " context=" and the context enum as an integer.
  return enter("WebView.AddWebResourceRequestedFilter",
               utf8(uri) + " context=" + std::to_string(context));
}

HRESULT WebView::RemoveWebResourceRequestedFilter(LPCWSTR uri,
                                                  COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  return enter("WebView.RemoveWebResourceRequestedFilter",
               utf8(uri) + " context=" + std::to_string(context));
}

}  // namespace stand_in

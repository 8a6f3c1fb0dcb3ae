// The web view: records what the host asks, and raises the navigation, message, new-window,
// process-failure and title events of a page, each later from the message loop.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/backend/win32/webview2/webview2.h"
#include "tests/shell/backend/win32/stand_in_runtime/com_object.h"
#include "tests/shell/backend/win32/stand_in_runtime/settings.h"

namespace stand_in {

// Generates add_/remove_ for one event plus a private Handlers field Name_ that holds the
// registered handlers. add is refused once the view has closed, while remove passes
// after_close_ok, so the host can unregister during teardown; shut_down empties every field
// directly. Like the settings macro, it ends in a private section.
#define STAND_IN_EVENT(Name, Handler)                                                              \
 public:                                                                                           \
  HRESULT STDMETHODCALLTYPE add_##Name(Handler* handler, EventRegistrationToken* token) override { \
    if (HRESULT entered = enter("WebView.add_" #Name); FAILED(entered)) return entered;            \
    return Name##_.add(handler, token);                                                            \
  }                                                                                                \
  HRESULT STDMETHODCALLTYPE remove_##Name(EventRegistrationToken token) override {                 \
    if (HRESULT entered = enter("WebView.remove_" #Name, {}, true); FAILED(entered)) {             \
      return entered;                                                                              \
    }                                                                                              \
    return Name##_.remove(token);                                                                  \
  }                                                                                                \
                                                                                                   \
 private:                                                                                          \
  Handlers<Handler> Name##_;

// Implements only the base web-view interface.
class WebView : public Object<ICoreWebView2> {
  // The frame events reuse the handler types of the page events but keep separate handler lists.
  STAND_IN_EVENT(NavigationStarting, ICoreWebView2NavigationStartingEventHandler)
  STAND_IN_EVENT(ContentLoading, ICoreWebView2ContentLoadingEventHandler)
  STAND_IN_EVENT(SourceChanged, ICoreWebView2SourceChangedEventHandler)
  STAND_IN_EVENT(HistoryChanged, ICoreWebView2HistoryChangedEventHandler)
  STAND_IN_EVENT(NavigationCompleted, ICoreWebView2NavigationCompletedEventHandler)
  STAND_IN_EVENT(FrameNavigationStarting, ICoreWebView2NavigationStartingEventHandler)
  STAND_IN_EVENT(FrameNavigationCompleted, ICoreWebView2NavigationCompletedEventHandler)
  STAND_IN_EVENT(ScriptDialogOpening, ICoreWebView2ScriptDialogOpeningEventHandler)
  STAND_IN_EVENT(PermissionRequested, ICoreWebView2PermissionRequestedEventHandler)
  STAND_IN_EVENT(ProcessFailed, ICoreWebView2ProcessFailedEventHandler)
  STAND_IN_EVENT(WebMessageReceived, ICoreWebView2WebMessageReceivedEventHandler)
  STAND_IN_EVENT(NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler)
  STAND_IN_EVENT(DocumentTitleChanged, ICoreWebView2DocumentTitleChangedEventHandler)
  STAND_IN_EVENT(ContainsFullScreenElementChanged,
                 ICoreWebView2ContainsFullScreenElementChangedEventHandler)
  STAND_IN_EVENT(WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler)
  STAND_IN_EVENT(WindowCloseRequested, ICoreWebView2WindowCloseRequestedEventHandler)

 public:
  // `on_browser_exit` closes the controller when the scripted browser process goes away.
  explicit WebView(std::function<void()> on_browser_exit);
  // Clears the current-view pointer only if it still points to this view.
  ~WebView() override;

  // Called by the controller's Close: every handler is dropped and later calls fail.
  void shut_down();

  // The scripted events (see event_script.h).
  void page_navigates(std::string uri, std::optional<std::string> redirect_to);
  // Raises FrameNavigationStarting with a new id from the shared counter; no frame completion ever
  // follows.
  void frame_navigates(std::string uri);
  // Delivers `json` to WebMessageReceived handlers together with `source`.
  void page_posts(std::string source, std::string json);
  void page_opens_window(std::string uri, bool user_initiated);
  // When the browser process exits, the view also runs on_browser_exit once, after the handlers.
  void process_fails(COREWEBVIEW2_PROCESS_FAILED_KIND kind);
  // Changes title_ and then raises DocumentTitleChanged.
  void title_changes(std::string title);

  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** value) override;
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override;
  HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR html) override;
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) override;
  HRESULT STDMETHODCALLTYPE
  ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE
  CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT format, IStream* stream,
                 ICoreWebView2CapturePreviewCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE Reload() override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR text) override;
  HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(
      LPCWSTR method, LPCWSTR parameters,
      ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* value) override;
  HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE GoBack() override;
  HRESULT STDMETHODCALLTYPE GoForward() override;
  HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(
      LPCWSTR event, ICoreWebView2DevToolsProtocolEventReceiver** receiver) override;
  HRESULT STDMETHODCALLTYPE Stop() override;
  HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR name, VARIANT* object) override;
  HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR name) override;
  HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() override;
  HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE
  AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;
  HRESULT STDMETHODCALLTYPE
  RemoveWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;

 private:
  // Checks the thread, logs the call, and fails once the web view is closed (removing a handler
  // still works then, as the host may do while it tears down).
  HRESULT enter(std::string_view call, std::string_view detail = {}, bool after_close_ok = false);

  // Takes a new navigation id and posts ask_navigation; nothing is raised during the call itself.
  void begin_navigation(std::string uri, std::optional<std::string> redirect_to,
                        COREWEBVIEW2_NAVIGATION_KIND kind);
  // `redirected` tells the handlers whether this request is the redirect hop; a non-empty
  // `redirect_to` makes one more hop follow with the same id.
  void ask_navigation(std::string uri, bool redirected, std::optional<std::string> redirect_to,
                      UINT64 id, COREWEBVIEW2_NAVIGATION_KIND kind);
  // `success` false means a handler cancelled the navigation: no source change and no content
  // events, only a failed completion.
  void finish_navigation(std::string uri, UINT64 id, bool success);

  // Emptied by shut_down and moved out when the browser exits, so it runs at most once.
  std::function<void()> on_browser_exit_;
  ComPtr<Settings> settings_;
  // Changes only when a navigation completes successfully; Reload navigates to this value.
  std::string source_ = "about:blank";
  std::string title_;
  // Shared by page and frame navigations; the first id given out is 1.
  UINT64 last_navigation_id_ = 0;
  // Counts every added script; a removal does not lower it.
  int last_script_id_ = 0;
  // Set once by shut_down and never reset; every posted step and every enter check it.
  bool closed_ = false;
};

#undef STAND_IN_EVENT

// The web view the scripted events go to: the newest one that is not closed.
WebView* current_web_view();

}  // namespace stand_in

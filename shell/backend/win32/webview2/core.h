// The web view itself and its settings.
#pragma once

#include "shell/backend/win32/webview2/handlers.h"

PELLARY_WEBVIEW2_INTERFACES_BEGIN

struct ICoreWebView2 : IUnknown {
  // Slot order follows the runtime's interface after IUnknown. Every method below keeps its
  // position, so none may be moved or dropped, even if unused. The settings object returned here
  // answers QueryInterface for the later Settings interfaces the runtime supports.
  virtual HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) = 0;
  // The URI is allocated for the caller, who frees it with CoTaskMemFree.
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) = 0;
  // Starts loading uri; progress is reported through the NavigationStarting and
  // NavigationCompleted events rather than through the return value.
  virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;
  // Loads the given HTML as the page's content instead of fetching an address.
  virtual HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR htmlContent) = 0;
  // Each add_ stores the handler and writes a token, and passing that token to the matching
  // remove_ detaches it.
  virtual HRESULT STDMETHODCALLTYPE add_NavigationStarting(
      ICoreWebView2NavigationStartingEventHandler* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ContentLoading(
      ICoreWebView2ContentLoadingEventHandler* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_SourceChanged(
      ICoreWebView2SourceChangedEventHandler* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_HistoryChanged(
      ICoreWebView2HistoryChangedEventHandler* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* eventHandler,
                          EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken token) = 0;
  // Frame events reuse the top-level handler types, so one handler class can serve both.
  virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(
      ICoreWebView2NavigationStartingEventHandler* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  remove_FrameNavigationStarting(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  add_FrameNavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* eventHandler,
                               EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  remove_FrameNavigationCompleted(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  add_ScriptDialogOpening(ICoreWebView2ScriptDialogOpeningEventHandler* eventHandler,
                          EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* eventHandler,
                          EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken token) = 0;
  // Fires when a runtime process exits unexpectedly or stops responding.
  virtual HRESULT STDMETHODCALLTYPE add_ProcessFailed(
      ICoreWebView2ProcessFailedEventHandler* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken token) = 0;
  // The script runs in each new document before the page's own scripts. The completion handler
  // receives an id, which RemoveScriptToExecuteOnDocumentCreated takes.
  virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR javaScript,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) = 0;
  // The result arrives later through the handler as JSON text, not in the return value.
  virtual HRESULT STDMETHODCALLTYPE
  ExecuteScript(LPCWSTR javaScript, ICoreWebView2ExecuteScriptCompletedHandler* handler) = 0;
  // Writes the image into the caller's stream and signals through the handler when done.
  virtual HRESULT STDMETHODCALLTYPE
  CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT imageFormat, IStream* imageStream,
                 ICoreWebView2CapturePreviewCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reload() = 0;
  // Sends a message to the page: the JSON form arrives as a parsed value and the string form as
  // text.
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR webMessageAsJson) = 0;
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR webMessageAsString) = 0;
  // Receives the messages the page posts; this needs IsWebMessageEnabled in the settings.
  virtual HRESULT STDMETHODCALLTYPE add_WebMessageReceived(
      ICoreWebView2WebMessageReceivedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) = 0;
  // Calls a DevTools protocol method by name with JSON parameters, and the JSON result comes back
  // through the handler.
  virtual HRESULT STDMETHODCALLTYPE
  CallDevToolsProtocolMethod(LPCWSTR methodName, LPCWSTR parametersAsJson,
                             ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* value) = 0;
  // CanGoBack and CanGoForward report whether GoBack and GoForward have history to move through.
  virtual HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL* canGoBack) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL* canGoForward) = 0;
  virtual HRESULT STDMETHODCALLTYPE GoBack() = 0;
  virtual HRESULT STDMETHODCALLTYPE GoForward() = 0;
  // Returns a receiver for the named DevTools protocol event.
  virtual HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(
      LPCWSTR eventName, ICoreWebView2DevToolsProtocolEventReceiver** receiver) = 0;
  // Stops any navigation in progress.
  virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
  // Fires when the page asks for a new window, for example through window.open.
  virtual HRESULT STDMETHODCALLTYPE add_NewWindowRequested(
      ICoreWebView2NewWindowRequestedEventHandler* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  add_DocumentTitleChanged(ICoreWebView2DocumentTitleChangedEventHandler* eventHandler,
                           EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventRegistrationToken token) = 0;
  // The caller frees the title with CoTaskMemFree.
  virtual HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* title) = 0;
  // Exposes a COM object to page script under name, with the VARIANT passed by pointer. Script can
  // reach it only while AreHostObjectsAllowed is on.
  virtual HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR name, VARIANT* object) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR name) = 0;
  virtual HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() = 0;
  // Fires when an element of the page enters or leaves full screen, and
  // get_ContainsFullScreenElement reads the current state.
  virtual HRESULT STDMETHODCALLTYPE add_ContainsFullScreenElementChanged(
      ICoreWebView2ContainsFullScreenElementChangedEventHandler* eventHandler,
      EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  remove_ContainsFullScreenElementChanged(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  get_ContainsFullScreenElement(BOOL* containsFullScreenElement) = 0;
  // Fires only for requests that match a filter added with AddWebResourceRequestedFilter, and the
  // filter's uri may hold wildcards.
  virtual HRESULT STDMETHODCALLTYPE
  add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* eventHandler,
                           EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(
      LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext) = 0;
  // Fires when page script asks to close the window; the host decides whether to close it.
  virtual HRESULT STDMETHODCALLTYPE
  add_WindowCloseRequested(ICoreWebView2WindowCloseRequestedEventHandler* eventHandler,
                           EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_WindowCloseRequested(EventRegistrationToken token) = 0;

 protected:
  // The destructor is protected and non-virtual, so no code can delete the object through this
  // pointer, and Release ends its life.
  ~ICoreWebView2() = default;
};
// The identifier must match the runtime's exactly, or QueryInterface for ICoreWebView2 fails.
PELLARY_WEBVIEW2_IID(ICoreWebView2, "76eceacb-0462-4d94-ac83-423a6793775e");

// Settings: a chain, each successor appending a getter and setter pair (two for Settings4).
struct ICoreWebView2Settings : IUnknown {
  // The chain only appends slots, so a pointer to any later Settings interface can be used as this
  // one. A runtime too old for a later interface answers E_NOINTERFACE when asked for it.
  virtual HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL value) = 0;
  // PostWebMessageAsJson, PostWebMessageAsString and WebMessageReceived all depend on this being
  // on.
  virtual HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL value) = 0;
  // When off, alert, confirm and prompt raise ScriptDialogOpening for the host to answer, instead
  // of showing the built-in dialog.
  virtual HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL value) = 0;
  // Turns the page's built-in right-click menu on or off.
  virtual HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL value) = 0;
  // Governs whether objects added with AddHostObjectToScript can be reached from script.
  virtual HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL value) = 0;
  // When off, a failed navigation shows a blank page instead of the built-in error page.
  virtual HRESULT STDMETHODCALLTYPE get_IsBuiltInErrorPageEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL value) = 0;

 protected:
  ~ICoreWebView2Settings() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2Settings, "e562e4f0-d7fa-43ac-8d71-c05150499f00");

struct ICoreWebView2Settings2 : ICoreWebView2Settings {
  // The caller frees the returned text with CoTaskMemFree, and put_UserAgent replaces the string
  // sent with requests.
  virtual HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR* userAgent) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR userAgent) = 0;

 protected:
  ~ICoreWebView2Settings2() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2Settings2, "ee9a0f68-f46c-4e32-ac23-ef8cac224d2a");

struct ICoreWebView2Settings3 : ICoreWebView2Settings2 {
  // When off, browser-only shortcuts such as find, print and reload are turned off.
  virtual HRESULT STDMETHODCALLTYPE get_AreBrowserAcceleratorKeysEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL value) = 0;

 protected:
  ~ICoreWebView2Settings3() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2Settings3, "fdb5ab74-af33-4854-84f0-0a631deb5eba");

struct ICoreWebView2Settings4 : ICoreWebView2Settings3 {
  // Password saving and general form autofill are set separately.
  virtual HRESULT STDMETHODCALLTYPE get_IsPasswordAutosaveEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsPasswordAutosaveEnabled(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsGeneralAutofillEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsGeneralAutofillEnabled(BOOL value) = 0;

 protected:
  ~ICoreWebView2Settings4() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2Settings4, "cb56846c-4168-4d53-b04f-03b6d6796ff2");

struct ICoreWebView2Settings5 : ICoreWebView2Settings4 {
  // Covers touch pinch zoom, separately from IsZoomControlEnabled's ctrl-wheel and keyboard zoom.
  virtual HRESULT STDMETHODCALLTYPE get_IsPinchZoomEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsPinchZoomEnabled(BOOL value) = 0;

 protected:
  ~ICoreWebView2Settings5() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2Settings5, "183e7052-1d03-43a0-ab99-98e043b66b39");

struct ICoreWebView2Settings6 : ICoreWebView2Settings5 {
  // Covers swiping back and forward through history.
  virtual HRESULT STDMETHODCALLTYPE get_IsSwipeNavigationEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsSwipeNavigationEnabled(BOOL value) = 0;

 protected:
  ~ICoreWebView2Settings6() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2Settings6, "11cb3acd-9bc8-43b8-83bf-f40753714f87");

struct ICoreWebView2Settings7 : ICoreWebView2Settings6 {
  // COREWEBVIEW2_PDF_TOOLBAR_ITEMS holds flags, so several toolbar items can be hidden at once by
  // combining them.
  virtual HRESULT STDMETHODCALLTYPE
  get_HiddenPdfToolbarItems(COREWEBVIEW2_PDF_TOOLBAR_ITEMS* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  put_HiddenPdfToolbarItems(COREWEBVIEW2_PDF_TOOLBAR_ITEMS value) = 0;

 protected:
  ~ICoreWebView2Settings7() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2Settings7, "488dc902-35ef-42d2-bc7d-94b65c4bc49c");

struct ICoreWebView2Settings8 : ICoreWebView2Settings7 {
  virtual HRESULT STDMETHODCALLTYPE get_IsReputationCheckingRequired(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsReputationCheckingRequired(BOOL value) = 0;

 protected:
  ~ICoreWebView2Settings8() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2Settings8, "9e6b0e8f-86ad-4e81-8147-a9b5edb68650");

struct ICoreWebView2Settings9 : ICoreWebView2Settings8 {
  // Lets the page mark regions with the app-region CSS property so that they act as the window's
  // title bar.
  virtual HRESULT STDMETHODCALLTYPE get_IsNonClientRegionSupportEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsNonClientRegionSupportEnabled(BOOL value) = 0;

 protected:
  ~ICoreWebView2Settings9() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2Settings9, "0528a73b-e92d-49f4-927a-e547dddaa37d");

PELLARY_WEBVIEW2_INTERFACES_END

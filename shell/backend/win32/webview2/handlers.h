// The callback interfaces the host implements: one method, Invoke, after IUnknown's three.
#pragma once

#include "shell/backend/win32/webview2/types.h"

// Each handler adds exactly one method, so Invoke is slot 3 after QueryInterface, AddRef and
// Release. The parameter types and their order must match the runtime's call exactly, because it
// passes arguments by position. The IID is registered in the same expansion, so a handler without
// an identifier cannot be declared.
#define PELLARY_WEBVIEW2_HANDLER(Name, iid_text, ...)          \
  struct Name : IUnknown {                                     \
    virtual HRESULT STDMETHODCALLTYPE Invoke(__VA_ARGS__) = 0; \
                                                               \
   protected:                                                  \
    ~Name() = default;                                         \
  };                                                           \
  PELLARY_WEBVIEW2_IID(Name, iid_text)

// Opens the suppressed-warning region for the handler interfaces; the END macro below closes it.
PELLARY_WEBVIEW2_INTERFACES_BEGIN

// Completions of asynchronous calls: the result code first, then the result.
PELLARY_WEBVIEW2_HANDLER(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                         "4e8a3389-c9d8-4bd2-b6b5-124fee6cc14d", HRESULT errorCode,
                         ICoreWebView2Environment* result);
// The host's handler for this interface closes a controller that arrives for a build that is no
// longer current, instead of leaving it open.
PELLARY_WEBVIEW2_HANDLER(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                         "6c4819f3-c9b7-4260-8127-c9f5bde7f68c", HRESULT errorCode,
                         ICoreWebView2Controller* result);
// The host ignores the text result. It counts these completions down to zero and only then loads
// the first page.
PELLARY_WEBVIEW2_HANDLER(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                         "b99369f3-9b11-47b5-bc6f-8e7895fcea17", HRESULT errorCode, LPCWSTR result);
// The host passes a handler that ignores both the code and the result, so a script's outcome never
// reaches the shell.
PELLARY_WEBVIEW2_HANDLER(ICoreWebView2ExecuteScriptCompletedHandler,
                         "49511172-cc67-4bca-9923-137112f4c4cc", HRESULT errorCode, LPCWSTR result);
// Only a result code arrives here; the captured image is written to the stream given to the call
// itself.
PELLARY_WEBVIEW2_HANDLER(ICoreWebView2CapturePreviewCompletedHandler,
                         "697e05e9-3d8f-45fa-96f4-8ffe1ededaf5", HRESULT errorCode);
// A string result passed to Invoke belongs to the caller, so a handler that keeps it must copy it
// before returning.
PELLARY_WEBVIEW2_HANDLER(ICoreWebView2CallDevToolsProtocolMethodCompletedHandler,
                         "5c4889f0-5ef6-4c5a-952c-d8f1b92d0574", HRESULT errorCode, LPCWSTR result);
// The BOOL result reports whether suspending happened; the errorCode reports whether the call
// itself failed.
PELLARY_WEBVIEW2_HANDLER(ICoreWebView2TrySuspendCompletedHandler,
                         "00f206a7-9d17-4605-91f6-4e8e4de192e3", HRESULT errorCode, BOOL result);

// Events of the web view. The navigation handlers also serve the frame navigation events.
PELLARY_WEBVIEW2_HANDLER(ICoreWebView2NavigationStartingEventHandler,
                         "9adbe429-f36d-432b-9ddc-f8881fbd76e3", ICoreWebView2* sender,
                         ICoreWebView2NavigationStartingEventArgs* args);
// The navigation completed handler keeps the same ICoreWebView2 sender type as the starting
// handler above.
PELLARY_WEBVIEW2_HANDLER(ICoreWebView2NavigationCompletedEventHandler,
                         "d33a35bf-1c49-4f98-93ab-006e0533fe1c", ICoreWebView2* sender,
                         ICoreWebView2NavigationCompletedEventArgs* args);
// The host increments its document counter here, so replies meant for the previous page are
// dropped.
PELLARY_WEBVIEW2_HANDLER(ICoreWebView2ContentLoadingEventHandler,
                         "364471e7-f2be-4910-bdba-d72077d51c4b", ICoreWebView2* sender,
                         ICoreWebView2ContentLoadingEventArgs* args);
// The host updates its current address here for every source change, including the ones it does
// not report.
PELLARY_WEBVIEW2_HANDLER(ICoreWebView2SourceChangedEventHandler,
                         "3c067f9f-5388-4772-8b48-79f7ef1ab37c", ICoreWebView2* sender,
                         ICoreWebView2SourceChangedEventArgs* args);
// Events that carry no data pass a bare IUnknown, so their handlers need no args interface.
PELLARY_WEBVIEW2_HANDLER(ICoreWebView2HistoryChangedEventHandler,
                         "c79a420c-efd9-4058-9295-3e8b4bcab645", ICoreWebView2* sender,
                         IUnknown* args);
PELLARY_WEBVIEW2_HANDLER(ICoreWebView2ScriptDialogOpeningEventHandler,
                         "ef381bf9-afa8-4e37-91c4-8ac48524bdfb", ICoreWebView2* sender,
                         ICoreWebView2ScriptDialogOpeningEventArgs* args);
// The shown host registers no permission handler.
PELLARY_WEBVIEW2_HANDLER(ICoreWebView2PermissionRequestedEventHandler,
                         "15e1c6a3-c72a-4df3-91d7-d097fbec6bfd", ICoreWebView2* sender,
                         ICoreWebView2PermissionRequestedEventArgs* args);
PELLARY_WEBVIEW2_HANDLER(ICoreWebView2ProcessFailedEventHandler,
                         "79e0aea4-990b-42d9-aa1d-0fcc2e5bc7f1", ICoreWebView2* sender,
                         ICoreWebView2ProcessFailedEventArgs* args);
PELLARY_WEBVIEW2_HANDLER(ICoreWebView2WebMessageReceivedEventHandler,
                         "57213f19-00e6-49fa-8e07-898ea01ecbd2", ICoreWebView2* sender,
                         ICoreWebView2WebMessageReceivedEventArgs* args);
PELLARY_WEBVIEW2_HANDLER(ICoreWebView2NewWindowRequestedEventHandler,
                         "d4c185fe-c81c-4989-97af-2d3fa7ab5651", ICoreWebView2* sender,
                         ICoreWebView2NewWindowRequestedEventArgs* args);
PELLARY_WEBVIEW2_HANDLER(ICoreWebView2DocumentTitleChangedEventHandler,
                         "f5f2b923-953e-4042-9f95-f3a118e1afd4", ICoreWebView2* sender,
                         IUnknown* args);
// Like the other events without data, full-screen changes pass only a bare IUnknown.
PELLARY_WEBVIEW2_HANDLER(ICoreWebView2ContainsFullScreenElementChangedEventHandler,
                         "e45d98b1-afef-45be-8baf-6c7728867f73", ICoreWebView2* sender,
                         IUnknown* args);
// The args of this event expose GetDeferral for answers that arrive after Invoke returns.
PELLARY_WEBVIEW2_HANDLER(ICoreWebView2WebResourceRequestedEventHandler,
                         "ab00b74c-15f1-4646-80e8-e76341d25d71", ICoreWebView2* sender,
                         ICoreWebView2WebResourceRequestedEventArgs* args);
PELLARY_WEBVIEW2_HANDLER(ICoreWebView2WindowCloseRequestedEventHandler,
                         "5c19e9e0-092f-486b-affa-ca8231913039", ICoreWebView2* sender,
                         IUnknown* args);

// Events of the controller and the environment.
PELLARY_WEBVIEW2_HANDLER(ICoreWebView2ZoomFactorChangedEventHandler,
                         "b52d71d6-c4df-4543-a90c-64a3e60f38cb", ICoreWebView2Controller* sender,
                         IUnknown* args);
// From here on, the sender is the controller rather than the web view, so these handlers register
// with the controller.
PELLARY_WEBVIEW2_HANDLER(ICoreWebView2MoveFocusRequestedEventHandler,
                         "69035451-6dc7-4cb8-9bce-b2bd70ad289f", ICoreWebView2Controller* sender,
                         ICoreWebView2MoveFocusRequestedEventArgs* args);
PELLARY_WEBVIEW2_HANDLER(ICoreWebView2FocusChangedEventHandler,
                         "05ea24bd-6452-4926-9014-4b82b498135d", ICoreWebView2Controller* sender,
                         IUnknown* args);
PELLARY_WEBVIEW2_HANDLER(ICoreWebView2AcceleratorKeyPressedEventHandler,
                         "b29c7e28-fa79-41a8-8e44-65811c76dcb2", ICoreWebView2Controller* sender,
                         ICoreWebView2AcceleratorKeyPressedEventArgs* args);
// The only handler whose sender is the environment.
PELLARY_WEBVIEW2_HANDLER(ICoreWebView2NewBrowserVersionAvailableEventHandler,
                         "f9a2976e-d34e-44fc-adee-81b6b57ca914", ICoreWebView2Environment* sender,
                         IUnknown* args);

// Closes the region; the #undef that follows keeps the handler macro from leaking into files that
// include this header.
PELLARY_WEBVIEW2_INTERFACES_END

#undef PELLARY_WEBVIEW2_HANDLER

// The objects the runtime passes to event handlers, and the deferral that lets a handler answer
// later. Each successor (Args2, Args3) derives from its predecessor and appends.
#pragma once

#include "shell/backend/win32/webview2/types.h"

// Every interface declared between this line and the END macro at the bottom has the IUnknown
// methods in its first three slots. Each numbered successor starts its own slots right after its
// base's last slot. So no member may be reordered, inserted or removed: the runtime calls by slot
// position, not by name.
PELLARY_WEBVIEW2_INTERFACES_BEGIN

struct ICoreWebView2Deferral : IUnknown {
  // Called by the handler that took this deferral, once it has set its answer on the event args,
  // to end the wait the deferral began.
  virtual HRESULT STDMETHODCALLTYPE Complete() = 0;

 protected:
  // This destructor is non-virtual, as in every interface here, so it adds no slot, and because it
  // is protected, a delete through an interface pointer does not compile.
  ~ICoreWebView2Deferral() = default;
};
// Specializes webview2::InterfaceId, so webview2::iid<ICoreWebView2Deferral> is this GUID, parsed
// at compile time. A misplaced dash or a non-hex character fails the build. A wrong digit still
// compiles, but QueryInterface for the interface then fails.
PELLARY_WEBVIEW2_IID(ICoreWebView2Deferral, "c10e7f7b-b585-46f0-a623-8befbf3e4ee0");

// The host's on_navigation_starting reads get_Uri and calls put_Cancel(TRUE) when the window is
// gone, the address cannot be read, or the navigation guard refuses it.
struct ICoreWebView2NavigationStartingEventArgs : IUnknown {
  // The string comes back allocated by the runtime, and the caller frees it with CoTaskMemFree; in
  // the host, take_text or an explicit CoTaskMemFree does that on every path.
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* isUserInitiated) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* isRedirected) = 0;
  // The headers object comes back with a reference the caller owns and must release.
  virtual HRESULT STDMETHODCALLTYPE
  get_RequestHeaders(ICoreWebView2HttpRequestHeaders** requestHeaders) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;
  // Takes effect only if it is set before the handler returns; the host never sets it back to
  // FALSE.
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;
  // The completed args declare get_NavigationId too, which lets a handler pair the start and the
  // end of one navigation.
  virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigationId) = 0;

 protected:
  ~ICoreWebView2NavigationStartingEventArgs() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2NavigationStartingEventArgs,
                     "5b495469-e119-438a-9b18-7604f25f2e49");

// A handler holding the base args reaches this successor only through QueryInterface with
// webview2::iid<ICoreWebView2NavigationStartingEventArgs2>. If the runtime's object does not
// implement it, only the base methods remain usable.
struct ICoreWebView2NavigationStartingEventArgs2 : ICoreWebView2NavigationStartingEventArgs {
  virtual HRESULT STDMETHODCALLTYPE get_AdditionalAllowedFrameAncestors(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AdditionalAllowedFrameAncestors(LPCWSTR value) = 0;

 protected:
  ~ICoreWebView2NavigationStartingEventArgs2() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2NavigationStartingEventArgs2,
                     "9086be93-91aa-472d-a7e0-579f2ba006ad");

// Adds one slot after the two from Args2, so Args3 needs the whole Args2 chain declared in this
// exact order.
struct ICoreWebView2NavigationStartingEventArgs3 : ICoreWebView2NavigationStartingEventArgs2 {
  virtual HRESULT STDMETHODCALLTYPE
  get_NavigationKind(COREWEBVIEW2_NAVIGATION_KIND* navigationKind) = 0;

 protected:
  ~ICoreWebView2NavigationStartingEventArgs3() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2NavigationStartingEventArgs3,
                     "ddffe494-4942-4bd2-ab73-35b8ff40e19f");

// The shown host registers no completed handler, so these args are declared for the vtable layout
// and the identifier.
struct ICoreWebView2NavigationCompletedEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* isSuccess) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* webErrorStatus) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigationId) = 0;

 protected:
  ~ICoreWebView2NavigationCompletedEventArgs() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2NavigationCompletedEventArgs,
                     "30d68b7d-20d9-4752-a9ca-ec8448fbb5c1");

// HttpStatusCode is reached only by QueryInterface from the base args, as with every numbered
// successor.
struct ICoreWebView2NavigationCompletedEventArgs2 : ICoreWebView2NavigationCompletedEventArgs {
  virtual HRESULT STDMETHODCALLTYPE get_HttpStatusCode(int* httpStatusCode) = 0;

 protected:
  ~ICoreWebView2NavigationCompletedEventArgs2() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2NavigationCompletedEventArgs2,
                     "fdf8b738-ee1e-4db2-a329-8d7d7b74d792");

// The host's source-changed handler reports an AddressChanged event only when IsNewDocument gives
// FALSE. A new document is reported by the content-loading handler instead.
struct ICoreWebView2SourceChangedEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_IsNewDocument(BOOL* isNewDocument) = 0;

 protected:
  ~ICoreWebView2SourceChangedEventArgs() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2SourceChangedEventArgs, "31e0e545-1dba-4266-8914-f63848a1f7d7");

// The host reads the text form and the source of each message, and never reads the JSON form.
struct ICoreWebView2WebMessageReceivedEventArgs : IUnknown {
  // The host fills message.source from this value alone, so a page cannot choose what origin the
  // shell sees.
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* webMessageAsJson) = 0;
  // A failure or a null result is the host's sign that the page posted something other than text;
  // such a message is dropped without a reply.
  virtual HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* webMessageAsString) = 0;

 protected:
  ~ICoreWebView2WebMessageReceivedEventArgs() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2WebMessageReceivedEventArgs,
                     "0f99a40c-e962-4207-9e92-e3d542eff849");

// AdditionalObjects comes back as a collection object with a reference the caller owns.
struct ICoreWebView2WebMessageReceivedEventArgs2 : ICoreWebView2WebMessageReceivedEventArgs {
  virtual HRESULT STDMETHODCALLTYPE
  get_AdditionalObjects(ICoreWebView2ObjectCollectionView** value) = 0;

 protected:
  ~ICoreWebView2WebMessageReceivedEventArgs2() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2WebMessageReceivedEventArgs2,
                     "06fc7ab7-c90c-4297-9389-33ca01cf6d5e");

// A handler reads these through get_WindowFeatures on the new-window args; the host's handler
// never asks for them.
struct ICoreWebView2WindowFeatures : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_HasPosition(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_HasSize(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Left(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Top(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Height(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Width(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ShouldDisplayMenuBar(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ShouldDisplayStatus(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ShouldDisplayToolbar(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ShouldDisplayScrollBars(BOOL* value) = 0;

 protected:
  ~ICoreWebView2WindowFeatures() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2WindowFeatures, "5eaf559f-b46e-4397-8860-e422f287ff1e");

// Mind the order: the setters of NewWindow and Handled come before their getters.
struct ICoreWebView2NewWindowRequestedEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* newWindow) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** newWindow) = 0;
  // The host's handler sets this to TRUE without ever calling put_NewWindow, which is how it
  // refuses every new window.
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* isUserInitiated) = 0;
  // The same deferral type as in the permission and resource events: the args stay open until
  // Complete is called on it.
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures** value) = 0;

 protected:
  ~ICoreWebView2NewWindowRequestedEventArgs() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2NewWindowRequestedEventArgs,
                     "34acb11c-fc37-4418-9132-f9c21d1eafb9");

// Name is reached only through QueryInterface from the base new-window args.
struct ICoreWebView2NewWindowRequestedEventArgs2 : ICoreWebView2NewWindowRequestedEventArgs {
  virtual HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* value) = 0;

 protected:
  ~ICoreWebView2NewWindowRequestedEventArgs2() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2NewWindowRequestedEventArgs2,
                     "bbc7baed-74c6-4c92-b63a-7f5aeae03de3");

// The frame info comes back with a reference the caller owns and must release.
struct ICoreWebView2NewWindowRequestedEventArgs3 : ICoreWebView2NewWindowRequestedEventArgs2 {
  virtual HRESULT STDMETHODCALLTYPE
  get_OriginalSourceFrameInfo(ICoreWebView2FrameInfo** frameInfo) = 0;

 protected:
  ~ICoreWebView2NewWindowRequestedEventArgs3() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2NewWindowRequestedEventArgs3,
                     "842bed3c-6ad6-4dd9-b938-28c96667ad66");

// The host reads only the kind. When the render process exits it reloads. When the browser process
// exits it rebuilds once. It ignores every other kind.
struct ICoreWebView2ProcessFailedEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE
  get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) = 0;

 protected:
  ~ICoreWebView2ProcessFailedEventArgs() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2ProcessFailedEventArgs, "8155a9a4-1474-4a86-8cae-151b0fa6b8ca");

// Reason, ExitCode, description and frame list become available only after a successful
// QueryInterface for this successor.
struct ICoreWebView2ProcessFailedEventArgs2 : ICoreWebView2ProcessFailedEventArgs {
  virtual HRESULT STDMETHODCALLTYPE get_Reason(COREWEBVIEW2_PROCESS_FAILED_REASON* reason) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ExitCode(int* exitCode) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ProcessDescription(LPWSTR* processDescription) = 0;
  // The collection comes back with a reference the caller owns.
  virtual HRESULT STDMETHODCALLTYPE
  get_FrameInfosForFailedProcess(ICoreWebView2FrameInfoCollection** frames) = 0;

 protected:
  ~ICoreWebView2ProcessFailedEventArgs2() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2ProcessFailedEventArgs2, "4dab9422-46fa-4c3e-a5d2-41d2071d3680");

// The module path is a runtime-allocated string the caller frees, like every LPWSTR out parameter
// here.
struct ICoreWebView2ProcessFailedEventArgs3 : ICoreWebView2ProcessFailedEventArgs2 {
  virtual HRESULT STDMETHODCALLTYPE get_FailureSourceModulePath(LPWSTR* modulePath) = 0;

 protected:
  ~ICoreWebView2ProcessFailedEventArgs3() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2ProcessFailedEventArgs3, "ab667428-094d-5fd1-b480-8b4c0fdbdf2f");

// A handler answers by put_State. If it needs longer, it takes a deferral here and completes it
// once the state is set.
struct ICoreWebView2PermissionRequestedEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* kind) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* isUserInitiated) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_PERMISSION_STATE* state) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE state) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;

 protected:
  ~ICoreWebView2PermissionRequestedEventArgs() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2PermissionRequestedEventArgs,
                     "973ae2ef-ff18-4894-8fb2-3c758f046810");

// Handled comes after the two slots of the base, so it is declared in its own successor rather
// than next to State.
struct ICoreWebView2PermissionRequestedEventArgs2 : ICoreWebView2PermissionRequestedEventArgs {
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;

 protected:
  ~ICoreWebView2PermissionRequestedEventArgs2() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2PermissionRequestedEventArgs2,
                     "74d7127f-9de6-4200-8734-42d6fb4ff741");

struct ICoreWebView2PermissionRequestedEventArgs3 : ICoreWebView2PermissionRequestedEventArgs2 {
  virtual HRESULT STDMETHODCALLTYPE get_SavesInProfile(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_SavesInProfile(BOOL value) = 0;

 protected:
  ~ICoreWebView2PermissionRequestedEventArgs3() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2PermissionRequestedEventArgs3,
                     "e61670bc-3dce-4177-86d2-c629ae3cb6ac");

// The setters let a handler rewrite the request before it is sent. Content is an IStream that
// comes back with a reference the caller owns.
struct ICoreWebView2WebResourceRequest : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR method) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Content(IStream** content) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Content(IStream* content) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) = 0;

 protected:
  ~ICoreWebView2WebResourceRequest() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2WebResourceRequest, "97055cd4-512c-4264-8b5f-e3f446cea6a5");

// A response a handler builds is handed to the runtime through put_Response on the
// resource-requested args.
struct ICoreWebView2WebResourceResponse : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Content(IStream** content) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Content(IStream* content) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders** headers) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_StatusCode(int* statusCode) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_StatusCode(int statusCode) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* reasonPhrase) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR reasonPhrase) = 0;

 protected:
  ~ICoreWebView2WebResourceResponse() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2WebResourceResponse, "aafcc94f-fa27-48fd-97df-830ef75aaec9");

// Answering a request means calling put_Response. An answer that needs more time uses GetDeferral,
// calling Complete after put_Response.
struct ICoreWebView2WebResourceRequestedEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) = 0;

 protected:
  ~ICoreWebView2WebResourceRequestedEventArgs() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2WebResourceRequestedEventArgs,
                     "453e667f-12c7-49d4-be6d-ddbe7956f57a");

// The request source kind is reached only through QueryInterface from the base args.
struct ICoreWebView2WebResourceRequestedEventArgs2 : ICoreWebView2WebResourceRequestedEventArgs {
  virtual HRESULT STDMETHODCALLTYPE
  get_RequestedSourceKind(COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS* requestedSourceKind) = 0;

 protected:
  ~ICoreWebView2WebResourceRequestedEventArgs2() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2WebResourceRequestedEventArgs2,
                     "9c562c24-b219-4d7f-92f6-b187fbbadd56");

// Setting Handled to TRUE tells the runtime the host moved the focus itself.
struct ICoreWebView2MoveFocusRequestedEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Reason(COREWEBVIEW2_MOVE_FOCUS_REASON* reason) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) = 0;

 protected:
  ~ICoreWebView2MoveFocusRequestedEventArgs() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2MoveFocusRequestedEventArgs,
                     "2d6aa13b-3839-4a15-92fc-d88b3c0d9c9d");

// Pops the diagnostic state pushed by the BEGIN macro at the top; the two must stay paired, or the
// warning stays off for every later include.
PELLARY_WEBVIEW2_INTERFACES_END

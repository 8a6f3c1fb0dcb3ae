// The environment, the options object the host hands to the runtime, and the runtime client
// DLL's entry point.
#pragma once

#include "shell/backend/win32/webview2/handlers.h"

PELLARY_WEBVIEW2_INTERFACES_BEGIN

struct ICoreWebView2Environment : IUnknown {
  // The controller is not returned here; it reaches the host later through the handler's Invoke,
  // together with the call's result.
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parentWindow, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;
  // Builds a response for WebResourceRequested from a stream, a status, a reason phrase and
  // headers given as one CRLF-separated block.
  virtual HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int statusCode, LPCWSTR reasonPhrase, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** response) = 0;
  // The caller frees the version text with CoTaskMemFree.
  virtual HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* versionInfo) = 0;
  // Fires when a newer runtime version becomes available.
  virtual HRESULT STDMETHODCALLTYPE
  add_NewBrowserVersionAvailable(ICoreWebView2NewBrowserVersionAvailableEventHandler* handler,
                                 EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  remove_NewBrowserVersionAvailable(EventRegistrationToken token) = 0;

 protected:
  // The destructor is protected and non-virtual, so there is no delete through this pointer, and
  // Release ends the object's life.
  ~ICoreWebView2Environment() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2Environment, "b96d755e-0319-4e92-a296-23436f46a1fc");

// Implemented by the host. The option interfaces are separate: each derives from IUnknown and
// the runtime asks the one object for them with QueryInterface. Strings handed out are the
// caller's, allocated with CoTaskMemAlloc.
struct ICoreWebView2EnvironmentOptions : IUnknown {
  // AdditionalBrowserArguments are command-line switches passed to the browser process.
  virtual HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) = 0;
  // Language sets the locale the browser uses for its own interface text.
  virtual HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) = 0;
  // The oldest runtime version the host accepts; an older installed runtime makes environment
  // creation fail.
  virtual HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) = 0;
  // When on, supported sites can sign in with the account the user signed into Windows with.
  virtual HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) = 0;

 protected:
  ~ICoreWebView2EnvironmentOptions() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2EnvironmentOptions, "2fde08a8-1e9a-4766-8c05-95a9ceb9d1c5");

// This is not derived from the interface above, so its methods start right after IUnknown's three
// slots. The implementing class must inherit each options interface separately to give each its
// own table.
struct ICoreWebView2EnvironmentOptions2 : IUnknown {
  // When on, other processes can't create a web view on the same user data folder while this one
  // uses it.
  virtual HRESULT STDMETHODCALLTYPE get_ExclusiveUserDataFolderAccess(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ExclusiveUserDataFolderAccess(BOOL value) = 0;

 protected:
  ~ICoreWebView2EnvironmentOptions2() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2EnvironmentOptions2, "ff85c98a-1ba7-4a6b-90c8-2b752c89e9e2");

struct ICoreWebView2EnvironmentOptions3 : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_IsCustomCrashReportingEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsCustomCrashReportingEnabled(BOOL value) = 0;

 protected:
  ~ICoreWebView2EnvironmentOptions3() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2EnvironmentOptions3, "4a5c436e-a9e3-4a2e-89c3-910d3513f5cc");

struct ICoreWebView2EnvironmentOptions4 : IUnknown {
  // count holds the number of pointers in the array. The registrations tell the runtime which
  // custom schemes pages may load and how to treat them.
  virtual HRESULT STDMETHODCALLTYPE GetCustomSchemeRegistrations(
      UINT32* count, ICoreWebView2CustomSchemeRegistration*** schemeRegistrations) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCustomSchemeRegistrations(
      UINT32 count, ICoreWebView2CustomSchemeRegistration** schemeRegistrations) = 0;

 protected:
  ~ICoreWebView2EnvironmentOptions4() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2EnvironmentOptions4, "ac52d13f-0d38-475a-9dca-876580d6793e");

struct ICoreWebView2EnvironmentOptions5 : IUnknown {
  // Turns the browser's tracking prevention on or off for the whole environment.
  virtual HRESULT STDMETHODCALLTYPE get_EnableTrackingPrevention(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_EnableTrackingPrevention(BOOL value) = 0;

 protected:
  ~ICoreWebView2EnvironmentOptions5() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2EnvironmentOptions5, "0ae35d64-c47f-4464-814e-259c345d1501");

struct ICoreWebView2EnvironmentOptions6 : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_AreBrowserExtensionsEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreBrowserExtensionsEnabled(BOOL value) = 0;

 protected:
  ~ICoreWebView2EnvironmentOptions6() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2EnvironmentOptions6, "57d29cc3-c84f-42a0-b0e2-effbd5e179de");

struct ICoreWebView2EnvironmentOptions7 : IUnknown {
  // ChannelSearchKind picks whether the most or the least stable release channel is searched
  // first, and ReleaseChannels holds flags naming which channels may be used.
  virtual HRESULT STDMETHODCALLTYPE
  get_ChannelSearchKind(COREWEBVIEW2_CHANNEL_SEARCH_KIND* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  put_ChannelSearchKind(COREWEBVIEW2_CHANNEL_SEARCH_KIND value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ReleaseChannels(COREWEBVIEW2_RELEASE_CHANNELS* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ReleaseChannels(COREWEBVIEW2_RELEASE_CHANNELS value) = 0;

 protected:
  ~ICoreWebView2EnvironmentOptions7() = default;
};
PELLARY_WEBVIEW2_IID(ICoreWebView2EnvironmentOptions7, "c48d539f-e39f-441c-ae68-1f66e570bdc5");

struct ICoreWebView2EnvironmentOptions8 : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_ScrollBarStyle(COREWEBVIEW2_SCROLLBAR_STYLE* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ScrollBarStyle(COREWEBVIEW2_SCROLLBAR_STYLE value) = 0;

 protected:
  ~ICoreWebView2EnvironmentOptions8() = default;
};
// Each options interface has its own identifier, which the runtime passes to QueryInterface on the
// one options object.
PELLARY_WEBVIEW2_IID(ICoreWebView2EnvironmentOptions8, "7c7ecf51-e918-5caf-853c-e9a2bcc27775");

PELLARY_WEBVIEW2_INTERFACES_END

namespace webview2 {

// The runtime client DLL, relative to the runtime's versioned folder, and its entry point.
inline constexpr wchar_t client_dll_path[] = L"EBWebView\\x64\\EmbeddedBrowserWebView.dll";
// This is narrow text, because GetProcAddress takes export names only in ANSI.
inline constexpr char create_environment_export[] = "CreateWebViewEnvironmentWithOptionsInternal";

// The runtime types the entry point takes.
inline constexpr int installed_runtime = 0;
inline constexpr int fixed_version_runtime = 1;

// `checkRunningInstance` is a one-byte C++ bool, not a BOOL.
using CreateEnvironmentFunction = HRESULT(STDAPICALLTYPE*)(
    bool checkRunningInstance, int runtimeType, PCWSTR userDataFolder, IUnknown* environmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environmentCreatedHandler);

}  // namespace webview2

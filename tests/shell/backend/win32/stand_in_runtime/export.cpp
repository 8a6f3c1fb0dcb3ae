// The client DLL's entry point, as the host's loader calls it, and the DLL's own life.
#include <windows.h>

#include "shell/backend/win32/webview2/webview2.h"
#include "tests/shell/backend/win32/stand_in_runtime/call_log.h"
#include "tests/shell/backend/win32/stand_in_runtime/com_object.h"
#include "tests/shell/backend/win32/stand_in_runtime/environment.h"
#include "tests/shell/backend/win32/stand_in_runtime/message_loop.h"

namespace stand_in {

// A function-local static, so the counter is initialized on first use whatever order DLL statics
// are set up in; DllMain reports it when the DLL detaches.
std::atomic<long>& live_objects() {
  static std::atomic<long> count{0};
  return count;
}

// True unless WEBVIEW2_STAND_IN_FEATURES is exactly base. An unset variable gives length 0, and a
// value too long for the 16-character buffer gives the needed size instead, so both count as
// newer.
bool newer_interfaces() {
  wchar_t features[16];
  const DWORD length = ::GetEnvironmentVariableW(L"WEBVIEW2_STAND_IN_FEATURES", features, 16);
  return !(length == 4 && std::wstring_view(features, 4) == L"base");
}

namespace {

// The folder this DLL was loaded from is <version>\EBWebView\x64: the version is the name three
// levels up, as in the real runtime's layout.
std::string own_version() {
  // Asks for the module that contains own_version itself, so the path is this DLL's and not the
  // host executable's. With the reference count unchanged, no FreeLibrary is owed.
  HMODULE self = nullptr;
  ::GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&own_version), &self);
  wchar_t path[MAX_PATH];
  std::wstring folder(path, ::GetModuleFileNameW(self, path, MAX_PATH));
  // Example: C:\rt\V\EBWebView\x64\client.dll loses client.dll, x64 and EBWebView, leaving
  // C:\rt\V, whose last name V is returned. With fewer separators the loop stops early, and npos +
  // 1 wraps to 0 so the whole remainder is taken.
  for (int level = 0; level < 3 && folder.find_last_of(L'\\') != std::wstring::npos; ++level) {
    folder.resize(folder.find_last_of(L'\\'));
  }
  return utf8(folder.substr(folder.find_last_of(L'\\') + 1).c_str());
}

// Reads one string option through a member-function pointer, so each text option shares the same
// query, call, release and free steps. Failures become bracketed text for the log instead of
// stopping the logging.
std::string option_text(
    IUnknown* options,
    HRESULT (STDMETHODCALLTYPE ICoreWebView2EnvironmentOptions::*getter)(LPWSTR*)) {
  ICoreWebView2EnvironmentOptions* typed = nullptr;
  if (FAILED(options->QueryInterface(webview2::iid<ICoreWebView2EnvironmentOptions>,
                                     reinterpret_cast<void**>(&typed)))) {
    return "(no options interface)";
  }
  LPWSTR value = nullptr;
  const HRESULT result = (typed->*getter)(&value);
  // Released before the result is checked, so the reference is dropped on both paths.
  typed->Release();
  if (FAILED(result)) return "(failed " + hresult_text(result) + ")";
  std::string text = utf8(value);
  // The host allocated it for us: freeing it any other way would break here first.
  ::CoTaskMemFree(value);
  return text;
}

void log_options(IUnknown* options) {
  if (options == nullptr) {
    log_line({"EnvironmentOptions", "(none)"});
    return;
  }
  using Options = ICoreWebView2EnvironmentOptions;
  log_line({"EnvironmentOptions.AdditionalBrowserArguments",
            option_text(options, &Options::get_AdditionalBrowserArguments)});
  log_line({"EnvironmentOptions.Language", option_text(options, &Options::get_Language)});
  log_line({"EnvironmentOptions.TargetCompatibleBrowserVersion",
            option_text(options, &Options::get_TargetCompatibleBrowserVersion)});
  Options* typed = nullptr;
  if (SUCCEEDED(
          options->QueryInterface(webview2::iid<Options>, reinterpret_cast<void**>(&typed)))) {
    // -1 is neither TRUE nor FALSE, so a logged -1 means the getter left the value unwritten.
    BOOL single_sign_on = -1;
    typed->get_AllowSingleSignOnUsingOSPrimaryAccount(&single_sign_on);
    typed->Release();
    log_line({"EnvironmentOptions.AllowSingleSignOnUsingOSPrimaryAccount",
              std::to_string(single_sign_on)});
  }
  // Newer option interfaces: the host may answer them or not, but must answer cleanly.
  const std::pair<const char*, GUID> newer[] = {
      {"ICoreWebView2EnvironmentOptions2", webview2::iid<ICoreWebView2EnvironmentOptions2>},
      {"ICoreWebView2EnvironmentOptions3", webview2::iid<ICoreWebView2EnvironmentOptions3>},
      {"ICoreWebView2EnvironmentOptions4", webview2::iid<ICoreWebView2EnvironmentOptions4>},
      {"ICoreWebView2EnvironmentOptions5", webview2::iid<ICoreWebView2EnvironmentOptions5>},
      {"ICoreWebView2EnvironmentOptions6", webview2::iid<ICoreWebView2EnvironmentOptions6>},
      {"ICoreWebView2EnvironmentOptions7", webview2::iid<ICoreWebView2EnvironmentOptions7>},
      {"ICoreWebView2EnvironmentOptions8", webview2::iid<ICoreWebView2EnvironmentOptions8>},
  };
  // Each newer interface is only probed. Any answer is released at once, and the logged HRESULT
  // records whether the host gave one.
  for (const auto& [name, iid] : newer) {
    IUnknown* answer = nullptr;
    const HRESULT result = options->QueryInterface(iid, reinterpret_cast<void**>(&answer));
    if (answer != nullptr) answer->Release();
    log_line({"EnvironmentOptions.QueryInterface", name, hresult_text(result)});
  }
}

}  // namespace

}  // namespace stand_in

extern "C" HRESULT STDAPICALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool check_running_instance, int runtime_type, PCWSTR user_data_folder,
    IUnknown* environment_options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  using namespace stand_in;
  APTTYPE apartment{};
  APTTYPEQUALIFIER qualifier{};
  const HRESULT com = ::CoGetApartmentType(&apartment, &qualifier);
  // Logged before any of the checks below, so even a rejected call leaves its arguments and
  // apartment in the call log.
  const char* apartment_name = FAILED(com)                ? "none"
                               : apartment == APTTYPE_MTA ? "multi-threaded"
                               : apartment == APTTYPE_STA || apartment == APTTYPE_MAINSTA
                                   ? "single-threaded"
                                   : "other";
  log_line({"CreateWebViewEnvironmentWithOptionsInternal",
            std::string("checkRunningInstance=") + (check_running_instance ? "1" : "0"),
            "runtimeType=" + std::to_string(runtime_type),
            "userDataFolder=" + utf8(user_data_folder),
            std::string("apartment=") + apartment_name});
  // Refusals come in this order: no COM on the thread, then a multi-threaded apartment, then a
  // null handler, then a thread other than the one that already owns the loop.
  if (FAILED(com)) return CO_E_NOTINITIALIZED;
  if (apartment == APTTYPE_MTA) return RPC_E_CHANGED_MODE;
  if (handler == nullptr) return E_POINTER;
  if (!adopt_calling_thread()) {
    log_line({"wrong-thread", "CreateWebViewEnvironmentWithOptionsInternal"});
    return RPC_E_WRONG_THREAD;
  }
  log_options(environment_options);
  // The completion runs from the owner thread's loop after this export returns, never inside it.
  // The lambda holds done so the handler can still be invoked then.
  auto done = share_reference(handler);
  post_later([done] {
    auto environment = make<Environment>(own_version());
    done->Invoke(S_OK, environment.get());
  });
  return S_OK;
}

// S_FALSE answers that the DLL cannot be unloaded now, whatever objects are alive.
extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() {
  return S_FALSE;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  // Records how many counted objects were still alive when the DLL detached from the process.
  if (reason == DLL_PROCESS_DETACH) {
    stand_in::log_line(
        {"unloaded", "live-objects=" + std::to_string(stand_in::live_objects().load())});
  }
  return TRUE;
}

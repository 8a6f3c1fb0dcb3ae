#include "shell/backend/win32/webview_runtime.h"

#include <commctrl.h>

#include "shell/backend/win32/system_handler.h"
#include "shell/backend/win32/win32_handle.h"

namespace shell::win32 {

namespace {

constexpr wchar_t runtime_client_id[] = L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

std::optional<std::wstring> read_version_value(const RuntimeVersionKey& key) {
  DWORD bytes = 0;
  if (::RegGetValueW(key.root, key.path.c_str(), L"pv", RRF_RT_REG_SZ, nullptr, nullptr, &bytes) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (::RegGetValueW(key.root, key.path.c_str(), L"pv", RRF_RT_REG_SZ, nullptr, text.data(),
                     &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  text.resize(wcsnlen(text.c_str(), text.size()));
  return text;
}

HRESULT CALLBACK on_dialog_notification(HWND, UINT notification, WPARAM, LPARAM lparam, LONG_PTR) {
  if (notification == TDN_HYPERLINK_CLICKED) {
    // Nothing more to do when the system has no handler for it: the dialog stays open.
    (void)open_with_default_handler(reinterpret_cast<const wchar_t*>(lparam));
  }
  return S_OK;
}

using TaskDialogIndirectFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

}  // namespace

std::vector<RuntimeVersionKey> documented_runtime_version_keys() {
  return {
      {HKEY_LOCAL_MACHINE,
       std::wstring(L"SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\Clients\\") +
           runtime_client_id},
      {HKEY_CURRENT_USER,
       std::wstring(L"Software\\Microsoft\\EdgeUpdate\\Clients\\") + runtime_client_id},
  };
}

bool names_installed_runtime(std::wstring_view version) {
  return !version.empty() && version != L"0.0.0.0";
}

std::optional<std::wstring> find_webview_runtime(std::span<const RuntimeVersionKey> keys) {
  for (const auto& key : keys) {
    auto version = read_version_value(key);
    if (version && names_installed_runtime(*version)) return version;
  }
  return std::nullopt;
}

void show_missing_runtime_dialog(HWND owner) {
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof(config);
  config.hwndParent = owner;
  config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION;
  config.dwCommonButtons = TDCBF_OK_BUTTON;
  config.pszWindowTitle = missing_runtime_title;
  config.pszMainIcon = TD_ERROR_ICON;
  config.pszContent = missing_runtime_text;
  config.pfCallback = &on_dialog_notification;

  // The task dialog exists only in version 6 of the common controls, which the program's
  // manifest selects; without it the plain message box says the same.
  OwnedModule controls(::LoadLibraryW(L"comctl32.dll"));
  auto task_dialog = controls
                         ? reinterpret_cast<TaskDialogIndirectFunction>(reinterpret_cast<void*>(
                               ::GetProcAddress(controls.get(), "TaskDialogIndirect")))
                         : nullptr;
  if (task_dialog != nullptr && SUCCEEDED(task_dialog(&config, nullptr, nullptr, nullptr))) return;
  ::MessageBoxW(
      owner,
      L"Could not find the WebView2 Runtime.\n\nMake sure it is installed or download it "
      L"from https://developer.microsoft.com/en-us/microsoft-edge/webview2/\n\nYou may have "
      L"it installed on another user account, but it is not available for this one.",
      missing_runtime_title, MB_OK | MB_ICONERROR);
}

}  // namespace shell::win32

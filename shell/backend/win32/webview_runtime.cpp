/*
 * Locates an installed WebView2 runtime and reports when none is usable. Each candidate key's "pv"
 * version is read from the registry, parsed, and checked against the minimum. The version folder
 * comes from the key's "EBWebView" value, or else from the usual install folder plus the version.
 * The client DLL there must then exist as a file. When nothing qualifies, a task dialog with a
 * clickable link explains it, and a plain message box is used where the task dialog is
 * unavailable.
 */
#include "shell/backend/win32/webview_runtime.h"

#include <commctrl.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "shell/backend/win32/system_handler.h"
#include "shell/backend/win32/webview2/environment.h"
#include "shell/platform/win32_handles.h"

namespace shell::win32 {

namespace {

constexpr wchar_t runtime_client_id[] = L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

// Installers write short values; anything longer is not theirs.
constexpr DWORD longest_value_bytes = 64 * 1024;

// Reads a string value in two calls: the first learns its size, the second fills a buffer. An
// empty path is refused, since RegGetValueW would otherwise read the value from the root key
// itself.
std::optional<std::wstring> read_text_value(HKEY root, const std::wstring& path,
                                            const wchar_t* name) {
  if (path.empty()) return std::nullopt;
  DWORD bytes = 0;
  if (::RegGetValueW(root, path.c_str(), name, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) !=
          ERROR_SUCCESS ||
      bytes > longest_value_bytes) {
    return std::nullopt;
  }
  // The extra character leaves room for a terminator when the stored string has none. If the value
  // grows between the two calls, the second call fails and nothing is returned.
  std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (::RegGetValueW(root, path.c_str(), name, RRF_RT_REG_SZ, nullptr, text.data(), &bytes) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  // The returned byte count includes the terminator, so the length is cut at the first NUL. For
  // example, "1.2" read into a 5-character buffer ends as 3 characters.
  text.resize(wcsnlen(text.c_str(), text.size()));
  return text;
}

std::optional<std::wstring> read_version_value(const RuntimeVersionKey& key) {
  return read_text_value(key.root, key.path, L"pv");
}

// Where the runtime's installer puts its versions below a known folder; empty when the system
// cannot name the folder.
std::wstring usual_runtime_folder(const KNOWNFOLDERID& known) {
  PWSTR raw = nullptr;
  const HRESULT result = ::SHGetKnownFolderPath(known, 0, nullptr, &raw);
  // Takes ownership before the failure check, so any buffer the call hands back is freed.
  OwnedCoTaskText text(raw);
  if (FAILED(result) || raw == nullptr) return {};
  return std::wstring(raw) + L"\\Microsoft\\EdgeWebView\\Application";
}

bool is_regular_file(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

HRESULT CALLBACK on_dialog_notification(HWND, UINT notification, WPARAM, LPARAM lparam, LONG_PTR) {
  // For this notification lparam is the clicked link's target. Returning S_OK leaves the dialog's
  // own handling of buttons unchanged.
  if (notification == TDN_HYPERLINK_CLICKED) {
    // Nothing more to do when the system has no handler for it: the dialog stays open.
    (void)open_with_default_handler(reinterpret_cast<const wchar_t*>(lparam));
  }
  return S_OK;
}

using TaskDialogIndirectFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

}  // namespace

std::vector<RuntimeVersionKey> documented_runtime_version_keys() {
  const std::wstring machine = L"SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\";
  const std::wstring user = L"Software\\Microsoft\\EdgeUpdate\\";
  return {
      {HKEY_LOCAL_MACHINE, machine + L"Clients\\" + runtime_client_id,
       machine + L"ClientState\\" + runtime_client_id,
       usual_runtime_folder(FOLDERID_ProgramFilesX86)},
      {HKEY_CURRENT_USER, user + L"Clients\\" + runtime_client_id,
       user + L"ClientState\\" + runtime_client_id, usual_runtime_folder(FOLDERID_LocalAppData)},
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

// Example: "121.0.2277.4 dev" is cut to "121.0.2277.4", giving {121, 0, 2277, 4}. "1..2.3", a
// trailing dot and a fifth part are all rejected. At most 9 digits per part keeps each value below
// 10^9, so it fits the uint32_t.
std::optional<RuntimeVersion> parse_runtime_version(std::wstring_view text) {
  if (const auto blank = text.find(L' '); blank != std::wstring_view::npos)
    text = text.substr(0, blank);
  RuntimeVersion version{};
  std::size_t part = 0;
  std::size_t digits = 0;
  std::uint64_t value = 0;
  for (const wchar_t c : text) {
    if (c == L'.') {
      if (digits == 0 || part == 3) return std::nullopt;
      version[part++] = static_cast<std::uint32_t>(value);
      digits = 0;
      value = 0;
    } else if (c >= L'0' && c <= L'9') {
      if (++digits > 9) return std::nullopt;
      value = value * 10 + static_cast<std::uint64_t>(c - L'0');
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0 || part != 3) return std::nullopt;
  version[3] = static_cast<std::uint32_t>(value);
  return version;
}

std::wstring runtime_client_dll(std::wstring_view version_folder) {
  std::wstring path(version_folder);
  // A separator is added only when missing. An empty folder yields the DLL's relative path on its
  // own.
  if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
  return path + webview2::client_dll_path;
}

std::optional<InstalledRuntime> locate_webview_runtime(std::span<const RuntimeVersionKey> keys) {
  // A key that fails any check is skipped rather than ending the search. This way the current
  // user's install can still be found when the machine-wide one is broken or too old.
  for (const auto& key : keys) {
    auto version = read_version_value(key);
    if (!version || !names_installed_runtime(*version)) continue;
    const auto parsed = parse_runtime_version(*version);
    if (!parsed || *parsed < minimum_runtime_version) continue;
    auto folder = read_text_value(key.root, key.folder_path, L"EBWebView");
    // The folder named in the registry wins. Otherwise the usual folder is joined with the version
    // text, as in "...\\Application\\121.0.2277.4".
    if ((!folder || folder->empty()) && !key.usual_folder.empty())
      folder = key.usual_folder + L"\\" + *version;
    if (!folder || folder->empty()) continue;
    std::wstring client_dll = runtime_client_dll(*folder);
    if (!is_regular_file(client_dll)) continue;
    return InstalledRuntime{std::move(*version), std::move(client_dll)};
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
  // Falls back when comctl32 lacks the export or the dialog fails. The message box repeats the
  // text without link markup, so the address shows as plain text.
  if (task_dialog != nullptr && SUCCEEDED(task_dialog(&config, nullptr, nullptr, nullptr))) return;
  ::MessageBoxW(
      owner,
      L"Could not find the WebView2 Runtime.\n\nMake sure it is installed or download it "
      L"from https://developer.microsoft.com/en-us/microsoft-edge/webview2/\n\nYou may have "
      L"it installed on another user account, but it is not available for this one.",
      missing_runtime_title, MB_OK | MB_ICONERROR);
}

}  // namespace shell::win32

// Finding an installed WebView2 runtime, and telling the user when there is none.
#pragma once

#include <windows.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell::win32 {

// A registry key whose "pv" value names the installed runtime's version.
struct RuntimeVersionKey {
  HKEY root;
  std::wstring path;
};

// The documented places: the machine-wide installation, then the current user's.
std::vector<RuntimeVersionKey> documented_runtime_version_keys();

// An empty version, and "0.0.0.0" (left behind by an uninstall), mean no runtime.
bool names_installed_runtime(std::wstring_view version);

// The version of the first installed runtime found under `keys`, in order.
std::optional<std::wstring> find_webview_runtime(std::span<const RuntimeVersionKey> keys);

// The dialog's title and text; the text's link is marked up for the task dialog.
inline constexpr wchar_t missing_runtime_title[] = L"Error";
inline constexpr wchar_t missing_runtime_text[] =
    L"Could not find the WebView2 Runtime.\n\n"
    L"Make sure it is installed or download it from "
    L"<A HREF=\"https://developer.microsoft.com/en-us/microsoft-edge/webview2/\">"
    L"https://developer.microsoft.com/en-us/microsoft-edge/webview2/</A>\n\n"
    L"You may have it installed on another user account, but it is not available for this one.";

// Shows the error task dialog (one OK button, links open with the system's default handler,
// Escape closes it) and returns when the user has closed it.
void show_missing_runtime_dialog(HWND owner);

}  // namespace shell::win32

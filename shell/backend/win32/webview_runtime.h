// Finding an installed WebView2 runtime, and telling the user when there is none.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell::win32 {

// A registry key whose "pv" value names the installed runtime's version, and the key (under the
// same root) whose "EBWebView" value names the folder of that version. Without that value, the
// version's folder is looked for in `usual_folder` (the installer's usual place, when known).
struct RuntimeVersionKey {
  HKEY root;
  std::wstring path;
  std::wstring folder_path;
  std::wstring usual_folder = {};
};

// The documented places: the machine-wide installation, then the current user's.
std::vector<RuntimeVersionKey> documented_runtime_version_keys();

// An empty version, and "0.0.0.0" (left behind by an uninstall), mean no runtime.
bool names_installed_runtime(std::wstring_view version);

// The version of the first installed runtime found under `keys`, in order.
std::optional<std::wstring> find_webview_runtime(std::span<const RuntimeVersionKey> keys);

using RuntimeVersion = std::array<std::uint32_t, 4>;

// Four dot-separated decimal numbers; a channel name after a blank ("121.0.2277.4 dev") is
// ignored. Anything else is no version.
std::optional<RuntimeVersion> parse_runtime_version(std::wstring_view text);

// The oldest runtime that has every interface the host needs.
inline constexpr RuntimeVersion minimum_runtime_version{86, 0, 616, 0};

// The runtime's client DLL inside the folder of one runtime version.
std::wstring runtime_client_dll(std::wstring_view version_folder);

struct InstalledRuntime {
  std::wstring version;
  std::wstring client_dll;
};

// The first runtime under `keys`, in order, that is installed, not older than the minimum, and
// whose client DLL is a file (in the folder its key names, or else in the usual folder under its
// version). A runtime that fails any of these counts as missing.
std::optional<InstalledRuntime> locate_webview_runtime(std::span<const RuntimeVersionKey> keys);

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

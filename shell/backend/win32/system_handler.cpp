/*
 * Hands addresses and files to the Windows shell: open_with_default_handler launches an address
 * with its default verb, and reveal_in_file_manager checks every path with reveal_target and then
 * opens each one's folder with the item selected. Both hold a ComScope for the call, as the shell
 * functions they use need COM on the calling thread.
 */
#include "shell/backend/win32/system_handler.h"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include "shell/backend/win32/system_error.h"
#include "shell/platform/reveal_target.h"
#include "shell/platform/win32_handles.h"

namespace shell::win32 {

namespace {

// COM for the calling thread while in scope; balanced only when this call initialised it.
class ComScope {
 public:
  // S_FALSE, for a thread already in this apartment, counts as success and is balanced too; a
  // thread in another apartment model fails here and is left as it was.
  ComScope()
      : initialised_(SUCCEEDED(
            ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  ~ComScope() {
    if (initialised_) ::CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool initialised_;
};

}  // namespace

std::expected<void, Error> open_with_default_handler(const std::wstring& address) {
  ComScope com;
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  // NOASYNC makes the call return only once the launch is done, while COM is still set up here;
  // FLAG_NO_UI suppresses error dialogs, so failures come back as errors.
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.hwnd = nullptr;
  // A null verb runs the default action for the address.
  info.lpVerb = nullptr;
  info.lpFile = address.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!::ShellExecuteExW(&info)) return std::unexpected(last_system_error("ShellExecuteExW"));
  return {};
}

std::expected<void, Error> reveal_in_file_manager(const std::vector<std::filesystem::path>& paths) {
  ComScope com;
  // Checked and normalised before anything is shown, so a bad path in the list shows nothing.
  std::vector<RevealTarget> targets;
  for (const auto& path : paths) {
    auto target = reveal_target(path);
    if (!target) return std::unexpected(target.error());
    targets.push_back(std::move(*target));
  }
  for (const RevealTarget& target : targets) {
    OwnedItemIdList item(::ILCreateFromPathW(target.item.c_str()));
    // A null result is reported as file not found.
    if (!item) return std::unexpected(system_error("ILCreateFromPathW", ERROR_FILE_NOT_FOUND));
    // With no child items, the item's parent folder opens with the item selected. Each target
    // opens separately, so folders already opened stay open if a later one fails.
    const HRESULT result = ::SHOpenFolderAndSelectItems(item.get(), 0, nullptr, 0);
    if (FAILED(result)) {
      return std::unexpected(
          system_error("SHOpenFolderAndSelectItems", static_cast<DWORD>(result)));
    }
  }
  return {};
}

}  // namespace shell::win32

/*
 * Returns the roaming application-data folder for UserFolder::RoamingConfig and the local one for
 * every other value, as reported by SHGetKnownFolderPath.
 */
#include "shell/backend/win32/user_folders.h"

#include <shlobj.h>

#include <knownfolders.h>

#include "shell/backend/win32/system_error.h"
#include "shell/platform/win32_handles.h"

namespace shell::win32 {

std::expected<std::filesystem::path, Error> known_user_folder(UserFolder folder) {
  // The web view's cache lives inside its data folder on Windows.
  const KNOWNFOLDERID& id =
      folder == UserFolder::RoamingConfig ? FOLDERID_RoamingAppData : FOLDERID_LocalAppData;
  PWSTR raw = nullptr;
  const HRESULT result = ::SHGetKnownFolderPath(id, 0, nullptr, &raw);
  // The text is taken into ownership before the check, so it is freed whether or not the call
  // succeeded.
  OwnedCoTaskText text(raw);
  if (FAILED(result)) {
    return std::unexpected(system_error("SHGetKnownFolderPath", static_cast<DWORD>(result)));
  }
  return std::filesystem::path(text.get());
}

}  // namespace shell::win32

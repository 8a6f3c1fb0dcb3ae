/*
 * Replaces a file's content by first writing it to a temporary file beside the target and then
 * moving that file over the target. replace_file creates the parent folders and writes the content
 * in chunks. It can flush the data to disk. It then moves the file, retrying while another program
 * holds the target. Any failure after the temporary exists deletes it. With Flush::ToDisk both the
 * data flush and the move are written through.
 */
#include <windows.h>

#include <string>
#include <system_error>
#include <utility>

#include "shell/platform/path_text.h"
#include "shell/platform/replace_file.h"
#include "shell/platform/win32_handles.h"

namespace shell {
namespace {

Error system_error(const std::string& what, DWORD code) {
  return Error(what + ": " + std::system_category().message(static_cast<int>(code)));
}

std::expected<void, Error> write_all(HANDLE file, std::string_view content,
                                     const std::string& temporary_name) {
  while (!content.empty()) {
    // Each WriteFile call is capped at 0x40000000 bytes (1 GiB) so the size fits a DWORD. A 3 GiB
    // string takes at least three calls.
    const DWORD chunk =
        content.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(content.size());
    DWORD written = 0;
    if (!::WriteFile(file, content.data(), chunk, &written, nullptr))
      return std::unexpected(system_error("cannot write " + temporary_name, ::GetLastError()));
    // A partial write drops only the bytes reported as written, and the loop sends the rest on its
    // next pass.
    content.remove_prefix(written);
  }
  return {};
}

// These codes mean the target is open elsewhere. Only these errors are retried by move_over; any
// other ends it at once.
bool held_by_another_program(DWORD code) {
  return code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION ||
         code == ERROR_LOCK_VIOLATION;
}

// Virus scanners and indexers open new files briefly; give them a moment before giving up.
constexpr int kMoveAttempts = 10;
constexpr DWORD kMoveRetryPauseMs = 50;

std::expected<void, Error> move_over(const std::filesystem::path& from,
                                     const std::filesystem::path& to, Flush flush) {
  const DWORD how =
      MOVEFILE_REPLACE_EXISTING | (flush == Flush::ToDisk ? MOVEFILE_WRITE_THROUGH : 0);
  DWORD code = ERROR_SUCCESS;
  // There are at most ten attempts with 50 ms pauses between them, so about 450 ms of waiting in
  // all. The last error code is what gets reported.
  for (int attempt = 0; attempt < kMoveAttempts; ++attempt) {
    if (attempt > 0) ::Sleep(kMoveRetryPauseMs);
    if (::MoveFileExW(from.c_str(), to.c_str(), how)) return {};
    code = ::GetLastError();
    if (!held_by_another_program(code)) break;
  }
  return std::unexpected(system_error("cannot replace " + utf8_from_path(to), code));
}

}  // namespace

std::expected<void, Error> replace_file(const std::filesystem::path& path, std::string_view content,
                                        Flush flush) {
  const std::filesystem::path folder = path.parent_path();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error)
    return std::unexpected(
        Error("cannot create " + utf8_from_path(folder) + ": " + error.message()));

  // One writer per user at a time (the single-instance mutex), so a per-process name suffices.
  std::filesystem::path temporary = path;
  // Example: "settings.json" becomes "settings.json.tmp-1234" for process 1234. It sits in the
  // same folder as the target, so the move stays within one folder.
  temporary += L".tmp-" + std::to_wstring(::GetCurrentProcessId());
  std::expected<void, Error> written;
  {
    // Share mode 0 keeps others from opening the temporary while it is written. CREATE_ALWAYS
    // truncates any file already left under this name.
    OwnedHandle file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
      return std::unexpected(
          system_error("cannot create " + utf8_from_path(temporary), ::GetLastError()));
    written = write_all(file.get(), content, utf8_from_path(temporary));
    if (written && flush == Flush::ToDisk && !::FlushFileBuffers(file.get()))
      written = std::unexpected(
          system_error("cannot flush " + utf8_from_path(temporary), ::GetLastError()));
  }
  // The block above has already closed the handle, so the temporary is no longer open by this
  // process when it is moved.
  if (written) written = move_over(temporary, path, flush);
  // The temporary is deleted after a failed write, flush or move, so no temporary file remains
  // behind.
  if (!written) ::DeleteFileW(temporary.c_str());
  return written;
}

}  // namespace shell

#include <windows.h>

#include <array>

#include "shell/platform/win32_handles.h"
#include "shell/plugins/window_state/state_file_reader.h"

namespace shell::window_state {

std::expected<std::string, Error> read_file_text(const std::filesystem::path& path) {
  auto failure = [&](const std::string& what) {
    return std::unexpected(Error(what + " " + path.string()));
  };
  // Sharing everything: a backup tool or the next save may hold the file at the same time.
  OwnedHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return failure("cannot open");
  // A pipe or device in the file's place reports another type; a folder does not open at all.
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) return failure("not a regular file:");
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file.get(), &info)) return failure("cannot inspect");
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return failure("not a regular file:");
  if (info.nFileSizeHigh != 0 || info.nFileSizeLow > MAX_STATE_FILE_SIZE)
    return failure("too large:");
  std::string text;
  std::array<char, 8192> buffer;
  while (text.size() <= MAX_STATE_FILE_SIZE) {
    DWORD got = 0;
    if (!::ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
      return failure("cannot read");
    if (got == 0) return text;
    text.append(buffer.data(), got);
  }
  return failure("too large:");
}

}  // namespace shell::window_state

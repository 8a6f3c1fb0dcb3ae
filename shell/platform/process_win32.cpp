/*
 * Reads the process's arguments, working directory and executable path through the Win32
 * wide-character calls and converts each to UTF-8 text. Buffers are sized from what the system
 * reports, or grown and the call retried, and failures carry the system's numeric error code.
 */
#include <windows.h>

#include <shellapi.h>

#include "shell/platform/process.h"
#include "shell/platform/win32_handles.h"
#include "shell/web/utf.h"

namespace shell {
namespace {

// Only the numeric code is given, not the system's text for it.
std::string system_message(DWORD code) {
  return "system error " + std::to_string(code);
}

}  // namespace

std::vector<std::string> process_arguments() {
  int count = 0;
  const OwnedLocal<wchar_t*> owner(CommandLineToArgvW(GetCommandLineW(), &count));
  // A null list from CommandLineToArgvW means the line could not be split, and it is answered as
  // no arguments.
  if (!owner) return {};
  wchar_t** list = owner.get();
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(web::utf8_from_wide(list[i]));
  return arguments;
}

std::expected<std::string, Error> current_directory() {
  // Called with no buffer, this returns the size needed including the terminating NUL. The second
  // call returns the length without it, so a result at or above needed means the buffer was too
  // small.
  DWORD needed = GetCurrentDirectoryW(0, nullptr);
  if (needed == 0) {
    return std::unexpected(
        Error("cannot read the working directory: " + system_message(GetLastError())));
  }
  std::wstring buffer(needed, L'\0');
  DWORD written = GetCurrentDirectoryW(needed, buffer.data());
  if (written == 0 || written >= needed) {
    return std::unexpected(
        Error("cannot read the working directory: " + system_message(GetLastError())));
  }
  return web::utf8_from_wide(std::wstring_view(buffer.data(), written));
}

std::expected<std::filesystem::path, Error> executable_path() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD written = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (written == 0) {
      return std::unexpected(
          Error("cannot read the executable path: " + system_message(GetLastError())));
    }
    // A result equal to the buffer size means the name was cut short, so the buffer is doubled and
    // the call repeated: MAX_PATH, then twice that, and so on.
    if (written < buffer.size()) {
      buffer.resize(written);
      return std::filesystem::path(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace shell

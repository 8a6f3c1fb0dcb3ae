/*
 * Turns Win32 error codes into the shell's Error values: system_message asks FormatMessageW for
 * the system's text and trims it, and system_error builds a short message and a detail that names
 * the failing call.
 */
#include "shell/backend/win32/system_error.h"

#include "shell/platform/win32_handles.h"
#include "shell/web/utf.h"

namespace shell::win32 {

std::string system_message(DWORD code) {
  OwnedLocal<wchar_t> buffer;
  // The system allocates the buffer; language 0 lets it choose the language.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(buffer.put()), 0, nullptr);
  std::wstring text = length > 0 && buffer ? std::wstring(buffer.get(), length) : std::wstring();
  // Trailing line breaks and spaces are trimmed, so "Access is denied.\r\n" becomes "Access is
  // denied.".
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.pop_back();
  }
  // A code with no system text becomes, for example, "system error 1234".
  if (text.empty()) return "system error " + std::to_string(code);
  return web::utf8_from_wide(text);
}

Error system_error(std::string_view what, DWORD code) {
  // Some calls fail without setting an error code; the system's text for 0 would call that a
  // success.
  std::string message =
      (code == ERROR_SUCCESS ? "Failed without an error code" : system_message(code)) +
      " (os error " + std::to_string(code) + ")";
  std::string detail = std::string(what) + ": " + message;
  return Error(std::move(message), std::move(detail));
}

}  // namespace shell::win32

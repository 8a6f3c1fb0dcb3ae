#include <windows.h>

#include <string>

#include "shell/web/utf.h"
#include "src/lib/environment.h"

namespace app {

namespace {

std::wstring wide_from_ascii(std::string_view text) {
  return {text.begin(), text.end()};
}

}  // namespace

std::optional<std::string> environment_text(std::string_view name) {
  std::wstring wide_name = wide_from_ascii(name);  // variable names here are ASCII
  SetLastError(ERROR_SUCCESS);
  DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (size == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();  // set, and empty
  }
  std::wstring value(size, L'\0');
  DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
  value.resize(length);
  // Strict: an unpaired surrogate makes the value not valid Unicode.
  return shell::web::utf8_from_wide_strict(value);
}

}  // namespace app

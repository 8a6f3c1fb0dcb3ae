// Win32 error codes as the shell's error values.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "shell/platform/error.h"

namespace shell::win32 {

// The system's message for `code`, without the trailing line break.
std::string system_message(DWORD code);

// "<what>: <system message> (os error <code>)"; the display text is the system's message, or says
// that there was no code for 0.
Error system_error(std::string_view what, DWORD code);
inline Error last_system_error(std::string_view what) {
  return system_error(what, ::GetLastError());
}

}  // namespace shell::win32

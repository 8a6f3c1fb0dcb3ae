// Text conversion between the shell's UTF-8 and the UTF-16 of the Win32 API.
#pragma once

#include <string>
#include <string_view>

namespace shell::win32 {

// Invalid UTF-8 sequences become U+FFFD.
std::wstring to_utf16(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string to_utf8(std::wstring_view text);

}  // namespace shell::win32

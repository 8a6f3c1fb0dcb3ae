// Per-user registration of a URL scheme in HKEY_CURRENT_USER\Software\Classes.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "shell/platform/error.h"

namespace shell::win32 {

// `path` without a leading "\\?\".
std::wstring without_extended_length_prefix(std::wstring path);

// The full path of the running executable, without a leading "\\?\".
std::expected<std::wstring, Error> running_program_path();

// Writes the scheme key's four values, in this order: (default) "URL:<identifier> protocol",
// "URL Protocol" empty, DefaultIcon "<path>,0", shell\open\command "\"<path>\" \"%1\"". Existing
// values are overwritten; the first registry call that fails ends the registration with its error.
std::expected<void, Error> write_url_scheme_registration(std::string_view scheme,
                                                         std::string_view identifier,
                                                         const std::wstring& program_path);

}  // namespace shell::win32

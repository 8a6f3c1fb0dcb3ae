// Per-user registration of this program as the handler of a URL scheme: a desktop entry in
// $XDG_DATA_HOME/applications and the scheme's default in $XDG_CONFIG_HOME/mimeapps.list.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "shell/platform/error.h"

namespace shell::gtk {

// One argument of a desktop entry's Exec key: quoted by the Desktop Entry rules, then escaped as
// a string value, with '%' doubled so it is never read as a field code.
std::string desktop_exec_argument(std::string_view argument);

// "<identifier>-<scheme>.desktop", or an error when the scheme is not a URL scheme.
std::expected<std::string, Error> scheme_desktop_file_name(std::string_view identifier,
                                                           std::string_view scheme);

// The desktop entry that opens `scheme` links with `program`.
std::string scheme_desktop_entry(const std::filesystem::path& program, std::string_view scheme,
                                 std::string_view icon);

// Whether GLib reads `entry` as a launcher of the existing `program` with the link as its one
// argument; an error when the desktop-entry format cannot carry the path ('%', bytes that are not
// UTF-8) or the program is missing.
std::expected<void, Error> check_desktop_entry(std::string_view entry,
                                               const std::filesystem::path& program);

// `current` (a mimeapps.list) with `mime_type` set to `desktop_file` under [Default Applications];
// every other line stays as it was. The section is added when it is missing.
std::string mimeapps_with_default(std::string_view current, std::string_view mime_type,
                                  std::string_view desktop_file);

// Writes both files (each replaced atomically) below the given base folders, once GLib has
// accepted the entry; otherwise nothing is written and an earlier registration stays as it was.
std::expected<void, Error> register_scheme_handler(const std::filesystem::path& data_home,
                                                   const std::filesystem::path& config_home,
                                                   const std::filesystem::path& program,
                                                   std::string_view scheme,
                                                   std::string_view identifier);

}  // namespace shell::gtk

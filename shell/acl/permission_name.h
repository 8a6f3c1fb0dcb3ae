// Full permission names ("core:app:allow-version", "opener:default"): their grammar, how they
// split into a manifest key and a name within the manifest, and the command keys they produce.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell {

// Plugin package names start with this prefix; a permission name may not, so that a package name
// can never be mistaken for a permission.
inline constexpr std::string_view RESERVED_PLUGIN_PREFIX = "shell-plugin-";

inline constexpr std::size_t MAX_PERMISSION_NAME_LENGTH = 116;

// 1 to 116 ASCII letters, digits, "-" and ":"; starts with a letter or digit; ends with neither
// "-" nor ":"; no "-" beside a ":"; not the reserved plugin prefix; at most one colon unless it
// starts with "core:".
bool is_valid_permission_name(std::string_view name);

// A valid name split at its separating colon. `key` is absent for a name without a colon, which
// addresses the application's own manifest. Views into the text that was split.
struct PermissionName {
  std::optional<std::string_view> key;
  std::string_view name;
};

// Nothing when `name` is not valid. "core:" names split at their last colon.
std::optional<PermissionName> split_permission_name(std::string_view name);

// "plugin:" + key without a leading "core:" + "|" + command; the bare command for the
// application's own manifest (no key).
std::string command_key(std::optional<std::string_view> manifest_key, std::string_view command);

// How a manifest key is shown in messages: the application's own manifest as "app manifest".
std::string_view display_manifest_key(std::optional<std::string_view> manifest_key);

}  // namespace shell

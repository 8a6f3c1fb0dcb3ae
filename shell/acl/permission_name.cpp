/*
 * Implements the permission-name grammar with plain character checks. Valid names are split into a
 * manifest key and a name within that manifest. The file also builds the command keys and display
 * labels used when permissions are resolved and reported.
 */
#include "shell/acl/permission_name.h"

#include <algorithm>

namespace shell {
namespace {

constexpr std::string_view CORE_PREFIX = "core:";

bool is_ascii_alphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_name_character(char c) {
  return is_ascii_alphanumeric(c) || c == '-' || c == ':';
}

}  // namespace

bool is_valid_permission_name(std::string_view name) {
  if (name.empty() || name.size() > MAX_PERMISSION_NAME_LENGTH) return false;
  // Together with the checks below, "a::b" fails the colon count, "core:app:-x" fails on ":-", and
  // "core:app:allow-x" passes.
  if (!std::ranges::all_of(name, is_name_character)) return false;
  if (!is_ascii_alphanumeric(name.front())) return false;
  if (name.back() == '-' || name.back() == ':') return false;
  if (name.find("-:") != std::string_view::npos || name.find(":-") != std::string_view::npos)
    return false;
  if (name.starts_with(RESERVED_PLUGIN_PREFIX)) return false;
  // Only names starting with "core:" skip the count. So "opener:x:y" fails and "core:a:b:c"
  // passes.
  if (!name.starts_with(CORE_PREFIX) && std::ranges::count(name, ':') > 1) return false;
  return true;
}

std::optional<PermissionName> split_permission_name(std::string_view name) {
  if (!is_valid_permission_name(name)) return std::nullopt;
  // Splitting at the last colon keeps "core:app" together: "core:app:allow-version" gives key
  // "core:app" and name "allow-version".
  const auto colon = name.rfind(':');
  if (colon == std::string_view::npos) return PermissionName{std::nullopt, name};
  return PermissionName{name.substr(0, colon), name.substr(colon + 1)};
}

std::string command_key(std::optional<std::string_view> manifest_key, std::string_view command) {
  if (!manifest_key) return std::string(command);
  std::string_view facility = *manifest_key;
  // Key "core:app" with command "version" gives "plugin:app|version"; key "opener" keeps its text
  // and gives "plugin:opener|version".
  if (facility.starts_with(CORE_PREFIX)) facility.remove_prefix(CORE_PREFIX.size());
  std::string key;
  // 8 covers "plugin:" (7 characters) plus "|" (1).
  key.reserve(8 + facility.size() + command.size());
  key.append("plugin:").append(facility).append("|").append(command);
  return key;
}

std::string_view display_manifest_key(std::optional<std::string_view> manifest_key) {
  return manifest_key ? *manifest_key : std::string_view("app manifest");
}

}  // namespace shell

// The permission catalogue: for every facility a page may call, the named permissions and sets by
// which a capability grants its commands.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace shell {

// One byte per target platform; only permissions that list platforms carry them.
enum class TargetPlatform : std::uint8_t { Windows, Linux, MacOS, Android, IOS };

// The platform this build runs on.
TargetPlatform current_platform();

struct Permission {
  std::string identifier;
  std::vector<std::string> commands_allowed;
  std::vector<std::string> commands_denied;
  std::optional<std::string> description;
  std::optional<std::vector<nlohmann::json>> scope_allowed;
  std::optional<std::vector<nlohmann::json>> scope_denied;
  std::optional<std::vector<TargetPlatform>> platforms;  // absent: every platform
  std::optional<std::uint64_t> version;
};

struct PermissionSet {
  std::string identifier;
  std::string description;
  std::vector<std::string> members;  // expanded in this order
};

struct PermissionManifest {
  std::optional<PermissionSet> default_set;
  std::optional<nlohmann::json> global_scope_schema;
  std::map<std::string, Permission, std::less<>> permissions;
  std::map<std::string, PermissionSet, std::less<>> permission_sets;
};

// Manifest key ("core:app", "opener") to manifest; std::map gives the byte-wise key order.
using PermissionCatalogue = std::map<std::string, PermissionManifest, std::less<>>;

}  // namespace shell

// Resolving permission names of a capability against the permission catalogue.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/acl/catalogue.h"

namespace shell {

// Why a name could not be resolved. The fields used depend on the kind:
//  InvalidName: `name`; MissingManifest: `key`, `available` (every catalogue key joined by
//  ", ", the application's own manifest shown as "app manifest"); MissingPermission: `key`,
//  `name`; MissingMember: `name` (the member), `set` (the identifier of the set expanded).
struct ResolveError {
  enum class Kind { InvalidName, MissingManifest, MissingPermission, MissingMember };
  Kind kind = Kind::InvalidName;
  std::string key = {};
  std::string name = {};
  std::string available = {};
  std::string set = {};

  std::string describe() const;
  friend bool operator==(const ResolveError&, const ResolveError&) = default;
};

// A permission found by resolution, with the key of the manifest it was found in (absent for the
// application's own manifest).
struct ResolvedPermission {
  std::optional<std::string> manifest_key;
  Permission permission;
};

// Resolves one full name ("core:default", "core:app:allow-exit", "opener:default"). Sets are
// expanded in their stored order and duplicates are kept. A set member that is not a valid name
// is a broken invariant of the catalogue and stops the process.
std::expected<std::vector<ResolvedPermission>, ResolveError> resolve_permission_name(
    const PermissionCatalogue& catalogue, std::string_view name);

}  // namespace shell

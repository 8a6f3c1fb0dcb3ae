/*
 * Turns one permission name into the flat list of permissions it grants. resolve_permission_name
 * splits the name and finds its manifest, then either takes a single permission or hands a set to
 * Expansion. Expansion walks set members depth first through nested and default sets. It appends
 * each permission, tagged with the key of the manifest it came from, to one shared output vector.
 * The first missing member ends the walk and only its error is returned, so any permissions
 * already appended are dropped with the vector.
 */
#include "shell/acl/resolve.h"

#include "shell/acl/permission_name.h"
#include "shell/platform/fatal.h"

namespace shell {
namespace {

constexpr std::string_view DEFAULT_SET = "default";

using Resolved = std::expected<void, ResolveError>;

// Holds references only, so the catalogue and the output vector must outlive it; every take
// appends to the caller's vector.
struct Expansion {
  const PermissionCatalogue& catalogue;
  std::vector<ResolvedPermission>& out;

  void take(const std::optional<std::string>& key, const Permission& permission) {
    out.push_back(ResolvedPermission{key, permission});
  }

  // Members are resolved in stored order; a member with a known key part is looked up in that
  // manifest, any other member (whole text) in the set's own manifest.
  Resolved expand_set(const std::optional<std::string>& own_key, const PermissionManifest& own,
                      const PermissionSet& set) {
    for (const std::string& member : set.members) {
      const auto split = split_permission_name(member);
      // An invalid member breaks the catalogue's invariant, so it stops the process rather than
      // becoming a ResolveError.
      if (!split) fail_fast("invalid identifier in permission set?");

      std::optional<std::string> key = own_key;
      const PermissionManifest* manifest = &own;
      std::string_view name = member;
      // A key part that names no catalogue entry is not an error. For example, "opener:default"
      // with no "opener" manifest is looked up whole, as "opener:default", in the set's own
      // manifest.
      if (split->key) {
        if (auto found = catalogue.find(*split->key); found != catalogue.end()) {
          key = found->first;
          manifest = &found->second;
          name = split->name;
        }
      }
      // The first failing member ends the loop; members after it are not expanded.
      if (auto result = expand_member(key, *manifest, name, member, set); !result) return result;
    }
    return {};
  }

  Resolved expand_member(const std::optional<std::string>& key, const PermissionManifest& manifest,
                         std::string_view name, const std::string& member,
                         const PermissionSet& parent) {
    // Lookup order inside a set is default, then permissions, then sets, so a permission shadows a
    // set of the same name. A manifest without a default set contributes nothing.
    if (name == DEFAULT_SET) {
      if (!manifest.default_set) return {};
      return expand_set(key, manifest, *manifest.default_set);
    }
    if (auto permission = manifest.permissions.find(name);
        permission != manifest.permissions.end()) {
      take(key, permission->second);
      return {};
    }
    if (auto nested = manifest.permission_sets.find(name); nested != manifest.permission_sets.end())
      return expand_set(key, manifest, nested->second);
    // Reports the member's full text, not the split name, along with the identifier of the set
    // being expanded.
    return std::unexpected(ResolveError{
        .kind = ResolveError::Kind::MissingMember, .name = member, .set = parent.identifier});
  }
};

// Joins keys in the map's byte-wise order, for example "core:app, opener".
std::string catalogue_keys(const PermissionCatalogue& catalogue) {
  std::string keys;
  for (const auto& [key, manifest] : catalogue) {
    if (!keys.empty()) keys += ", ";
    keys += key;
  }
  return keys;
}

}  // namespace

std::string ResolveError::describe() const {
  switch (kind) {
    case Kind::InvalidName:
      return "invalid permission name `" + name + "`";
    case Kind::MissingManifest:
      return "permission manifest `" + key + "` not found; available manifests: " + available;
    case Kind::MissingPermission:
      return "permission `" + name + "` not found in manifest `" + key + "`";
    case Kind::MissingMember:
      return "permission set `" + set + "` names `" + name + "`, which does not exist";
  }
  // Reached only for a kind value outside the enum; gives empty text.
  return {};
}

std::expected<std::vector<ResolvedPermission>, ResolveError> resolve_permission_name(
    const PermissionCatalogue& catalogue, std::string_view name) {
  const auto split = split_permission_name(name);
  if (!split)
    return std::unexpected(
        ResolveError{.kind = ResolveError::Kind::InvalidName, .name = std::string(name)});

  // Built before the lookup so both MissingManifest and MissingPermission can name the manifest; a
  // name without a key shows as "app manifest".
  const std::string shown_key(display_manifest_key(split->key));
  // A name without a key is not looked up in the catalogue, so it always ends in MissingManifest
  // here.
  auto found = split->key ? catalogue.find(*split->key) : catalogue.end();
  if (found == catalogue.end())
    return std::unexpected(ResolveError{.kind = ResolveError::Kind::MissingManifest,
                                        .key = shown_key,
                                        .available = catalogue_keys(catalogue)});

  // Wrapped as an optional so every ResolvedPermission from this call carries the found manifest's
  // key.
  const std::optional<std::string> key = found->first;
  const PermissionManifest& manifest = found->second;
  std::vector<ResolvedPermission> out;
  Expansion expansion{catalogue, out};

  // "<key>:default" with no default set resolves to an empty list, not an error.
  if (split->name == DEFAULT_SET) {
    if (manifest.default_set) {
      if (auto result = expansion.expand_set(key, manifest, *manifest.default_set); !result)
        return std::unexpected(result.error());
    }
    return out;
  }
  // At the top level, sets are tried before single permissions, which is the reverse of the order
  // used inside expand_member.
  if (auto set = manifest.permission_sets.find(split->name);
      set != manifest.permission_sets.end()) {
    if (auto result = expansion.expand_set(key, manifest, set->second); !result)
      return std::unexpected(result.error());
    return out;
  }
  if (auto permission = manifest.permissions.find(split->name);
      permission != manifest.permissions.end()) {
    expansion.take(key, permission->second);
    return out;
  }
  // Reached when the manifest has neither a set nor a permission of that name.
  return std::unexpected(ResolveError{.kind = ResolveError::Kind::MissingPermission,
                                      .key = shown_key,
                                      .name = std::string(split->name)});
}

}  // namespace shell

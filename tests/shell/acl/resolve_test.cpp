// Resolution rules on a small catalogue built for the purpose.
#include "shell/acl/resolve.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shell {
namespace {

// Builds a permission that allows exactly one command; its identifier is the key `manifest` files
// it under.
Permission allow(std::string id, std::string command) {
  Permission permission;
  permission.identifier = std::move(id);
  permission.commands_allowed = {std::move(command)};
  return permission;
}

// Permissions and sets are keyed by identifier with `insert_or_assign`, so a later entry with the
// same identifier replaces an earlier one. A `nullopt` member list leaves `default_set` as a fresh
// manifest has it, while an empty vector would give an empty "default" set.
PermissionManifest manifest(std::vector<Permission> permissions,
                            std::optional<std::vector<std::string>> default_members,
                            std::vector<PermissionSet> sets = {}) {
  PermissionManifest m;
  for (auto& p : permissions) m.permissions.insert_or_assign(p.identifier, p);
  if (default_members) m.default_set = PermissionSet{"default", "", *default_members};
  for (auto& s : sets) m.permission_sets.insert_or_assign(s.identifier, s);
  return m;
}

// "core" names the default sets of two facilities; "beta" has a named set that points into
// "core:alpha" and a member that is a permission of its own.
PermissionCatalogue fixture() {
  PermissionCatalogue catalogue;
  // "core" has no permissions of its own. Its default set lists beta before alpha, and the
  // expected order of `core:default` follows that.
  catalogue["core"] =
      manifest({}, std::vector<std::string>{"core:beta:default", "core:alpha:default"});
  // "allow-a" is listed twice and after "allow-b", so the expansion is checked for both stored
  // order and kept duplicates.
  catalogue["core:alpha"] =
      manifest({allow("allow-a", "a"), allow("allow-b", "b"), allow("allow-x", "x")},
               std::vector<std::string>{"allow-b", "allow-a", "allow-a"});
  // Beta has its own "allow-a" with the command "beta_a", so a bare "allow-a" in "mixed" must
  // resolve in beta, not in alpha.
  catalogue["core:beta"] = manifest(
      {allow("allow-c", "c"), allow("allow-a", "beta_a")}, std::vector<std::string>{"allow-c"},
      {PermissionSet{"mixed", "", {"core:alpha:allow-x", "allow-a", "core:alpha:default"}},
       PermissionSet{"broken", "", {"allow-c", "allow-missing"}},
       PermissionSet{"unknown-key", "", {"nowhere:allow-c"}}});
  // Gamma has a permission but no default set, so `gamma:default` is expected to resolve to
  // nothing rather than fail.
  catalogue["gamma"] = manifest({allow("allow-g", "g")}, std::nullopt);
  // "not valid" contains a space; only the death test below uses it.
  catalogue["bad"] = manifest({}, std::vector<std::string>{"not valid"});
  return catalogue;
}

// Flattens the result into "manifest-key/command" strings, with an empty key when `manifest_key`
// is unset. For example, allow-c from core:beta gives "core:beta/c".
std::vector<std::string> commands_of(const std::vector<ResolvedPermission>& resolved) {
  std::vector<std::string> out;
  for (const auto& r : resolved)
    for (const auto& c : r.permission.commands_allowed)
      out.push_back(r.manifest_key.value_or("") + "/" + c);
  return out;
}

// Trace of "core:default": core:beta:default gives beta/c, then core:alpha:default gives alpha/b,
// alpha/a, alpha/a. For "mixed", core:alpha:allow-x gives alpha/x, the bare allow-a gives
// beta/beta_a, and alpha's default appends b, a, a.
TEST(ResolveTest, ExpandsInStoredOrderKeepingDuplicates) {
  const auto catalogue = fixture();
  struct Case {
    std::string name;
    std::vector<std::string> commands;
  } const cases[] = {
      {"core:default", {"core:beta/c", "core:alpha/b", "core:alpha/a", "core:alpha/a"}},
      {"core:alpha:allow-x", {"core:alpha/x"}},  // named directly, though in no set
      {"core:beta:mixed",
       {"core:alpha/x", "core:beta/beta_a", "core:alpha/b", "core:alpha/a", "core:alpha/a"}},
      {"gamma:default", {}},  // no default set: nothing
  };
  for (const Case& c : cases) {
    auto resolved = resolve_permission_name(catalogue, c.name);
    // `ASSERT` stops the test at the first case that fails to resolve, and the message carries the
    // error's description.
    ASSERT_TRUE(resolved) << c.name << ": " << resolved.error().describe();
    EXPECT_EQ(commands_of(*resolved), c.commands) << c.name;
  }
}

TEST(ResolveTest, Errors) {
  const auto catalogue = fixture();
  // The expected key list is sorted (bad first), although `fixture` inserts "bad" last.
  const std::string keys = "bad, core, core:alpha, core:beta, gamma";
  using K = ResolveError::Kind;
  struct Case {
    std::string name;
    ResolveError error;
  } const cases[] = {
      {"allow-a", {.kind = K::MissingManifest, .key = "app manifest", .available = keys}},
      {"delta:default", {.kind = K::MissingManifest, .key = "delta", .available = keys}},
      {"alpha:allow-a", {.kind = K::MissingManifest, .key = "alpha", .available = keys}},
      {"core:anything", {.kind = K::MissingPermission, .key = "core", .name = "anything"}},
      {"core:beta:allow-b", {.kind = K::MissingPermission, .key = "core:beta", .name = "allow-b"}},
      {"core:beta:broken", {.kind = K::MissingMember, .name = "allow-missing", .set = "broken"}},
      // A member whose key is not in the catalogue is looked up whole in the set's own manifest.
      {"core:beta:unknown-key",
       {.kind = K::MissingMember, .name = "nowhere:allow-c", .set = "unknown-key"}},
      {"opener:x:y", {.kind = K::InvalidName, .name = "opener:x:y"}},
  };
  for (const Case& c : cases) {
    auto resolved = resolve_permission_name(catalogue, c.name);
    ASSERT_FALSE(resolved) << c.name;
    // The whole error is compared with `==`, so fields a case leaves out must match their
    // defaults. For example, MissingMember cases carry no key and no key list.
    EXPECT_EQ(resolved.error(), c.error) << c.name << ": " << resolved.error().describe();
  }
}

// The message must name both the missing manifest and the full list of catalogue keys.
TEST(ResolveTest, MissingManifestMessageListsEveryKey) {
  auto resolved = resolve_permission_name(fixture(), "allow-a");
  ASSERT_FALSE(resolved);
  const std::string text = resolved.error().describe();
  EXPECT_NE(text.find("app manifest"), std::string::npos) << text;
  EXPECT_NE(text.find("bad, core, core:alpha, core:beta, gamma"), std::string::npos) << text;
}

// Unlike the returned errors above, a set member that is not a valid identifier ends the process.
// The `\\?` makes the regex match the question mark literally.
TEST(ResolveDeathTest, InvalidSetMemberStopsTheProcess) {
  const auto catalogue = fixture();
  EXPECT_DEATH((void)resolve_permission_name(catalogue, "bad:default"),
               "invalid identifier in permission set\\?");
}

}  // namespace
}  // namespace shell

// The built-in permission catalogue: manifests, naming, default sets and how names resolve in it.
#include "config/permission_catalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "shell/acl/permission_name.h"
#include "shell/acl/resolve.h"

namespace config {
namespace {

// Built once on first use and shared by every test in this file.
const shell::PermissionCatalogue& catalogue() {
  static const shell::PermissionCatalogue built = build_permission_catalogue();
  return built;
}

// Flattens a resolved name into command keys, keeping resolution order: manifest key core:app with
// command version gives plugin:app|version, and denied commands get a "deny " prefix. On failure
// it records a test failure and returns an empty list; the streamed error is only evaluated when
// the check fails, so error() is never read on success.
std::vector<std::string> resolved_keys(std::string_view name) {
  auto resolved = shell::resolve_permission_name(catalogue(), name);
  EXPECT_TRUE(resolved) << name << ": " << resolved.error().describe();
  std::vector<std::string> keys;
  if (!resolved) return keys;
  for (const auto& r : *resolved) {
    for (const auto& c : r.permission.commands_allowed)
      keys.push_back(shell::command_key(r.manifest_key, c));
    for (const auto& c : r.permission.commands_denied)
      keys.push_back("deny " + shell::command_key(r.manifest_key, c));
  }
  return keys;
}

// Builds expected keys: prefixed("menu", {"new"}) gives {"plugin:menu|new"}.
std::vector<std::string> prefixed(std::string_view facility, std::vector<std::string> commands) {
  for (auto& c : commands) c = "plugin:" + std::string(facility) + "|" + c;
  return commands;
}

// Rows are in the catalogue's iteration order. Most manifests hold an allow and a deny permission
// per command, so core:app's 32 mean 16 commands. opener's 7 are three commands on both sides plus
// the address list. core has no permissions of its own, only a default set of the nine core
// default sets.
TEST(CatalogueTest, KeysAndSizes) {
  struct Row {
    std::string key;
    std::size_t permissions;
    std::size_t default_members;
  };
  const std::vector<Row> rows = {
      {"core", 0, 9},           {"core:app", 32, 8},   {"core:event", 8, 4},
      {"core:image", 10, 5},    {"core:menu", 44, 22}, {"core:path", 16, 8},
      {"core:resources", 2, 1}, {"core:tray", 24, 12}, {"core:webview", 36, 4},
      {"core:window", 158, 28}, {"deep-link", 8, 1},   {"opener", 7, 3},
      {"window-state", 6, 3},
  };
  ASSERT_EQ(catalogue().size(), rows.size());
  auto it = catalogue().begin();
  for (const Row& row : rows) {
    // The iterator walks the catalogue beside the rows, so an added or reordered manifest shifts
    // every later comparison.
    const auto& [key, manifest] = *it++;
    EXPECT_EQ(key, row.key);
    EXPECT_EQ(manifest.permissions.size(), row.permissions) << key;
    // Each manifest has a default set named default with an empty description, no other sets and
    // no global scope schema.
    ASSERT_TRUE(manifest.default_set) << key;
    EXPECT_EQ(manifest.default_set->identifier, "default");
    EXPECT_EQ(manifest.default_set->description, "");
    EXPECT_EQ(manifest.default_set->members.size(), row.default_members) << key;
    EXPECT_TRUE(manifest.permission_sets.empty()) << key;
    EXPECT_FALSE(manifest.global_scope_schema) << key;
  }
}

// Every permission but the opener's address list names one command on one side, its identifier
// leads back to that command, and each command has both sides.
TEST(CatalogueTest, PermissionsFollowTheNamingRule) {
  for (const auto& [key, manifest] : catalogue()) {
    // Per manifest, each command collects bits: 1 when an allow permission names it and 2 when a
    // deny does, so 3 means both sides exist.
    std::map<std::string, int> sides;
    for (const auto& [id, permission] : manifest.permissions) {
      EXPECT_EQ(id, permission.identifier);
      EXPECT_TRUE(shell::is_valid_permission_name(id)) << id;
      // No permission carries a description, platform list, version or denied scope.
      EXPECT_FALSE(permission.description || permission.platforms || permission.version ||
                   permission.scope_denied)
          << key << " " << id;
      // The address list is the one permission with a scope and no commands, so the one-command
      // checks skip it.
      if (key == "opener" && id == "allow-default-urls") continue;
      EXPECT_FALSE(permission.scope_allowed) << key << " " << id;
      const bool allows = !permission.commands_allowed.empty();
      const auto& commands = allows ? permission.commands_allowed : permission.commands_denied;
      ASSERT_EQ(commands.size(), 1u) << key << " " << id;
      EXPECT_EQ(permission.commands_allowed.size() + permission.commands_denied.size(), 1u);
      // The identifier is the command with a side prefix and its underscores turned into hyphens,
      // as the two examples below show.
      EXPECT_EQ(id,
                (allows ? allow_permission_name(commands[0]) : deny_permission_name(commands[0])));
      sides[commands[0]] |= allows ? 1 : 2;
    }
    for (const auto& [command, both] : sides) EXPECT_EQ(both, 3) << key << " " << command;
  }
  EXPECT_EQ(allow_permission_name("set_visible_on_all_workspaces"),
            "allow-set-visible-on-all-workspaces");
  EXPECT_EQ(deny_permission_name("fetch_data_store_identifiers"),
            "deny-fetch-data-store-identifiers");
}

TEST(CatalogueTest, OpenerAddressList) {
  // The list grants no command on its own; it only supplies the allowed address patterns, which
  // match the access table's opener global scope.
  const auto& permission = catalogue().at("opener").permissions.at("allow-default-urls");
  EXPECT_TRUE(permission.commands_allowed.empty());
  EXPECT_TRUE(permission.commands_denied.empty());
  EXPECT_FALSE(permission.scope_denied);
  ASSERT_TRUE(permission.scope_allowed);
  EXPECT_EQ(nlohmann::json(*permission.scope_allowed),
            nlohmann::json::parse(
                R"([{"url":"mailto:*"},{"url":"tel:*"},{"url":"http://*"},{"url":"https://*"}])"));
}

// Keys come out in each set's member order, not sorted: app's default starts with version, not
// bundle_type. A single permission resolves to its one command, and a deny permission resolves to
// a deny key.
TEST(CatalogueTest, DefaultSetsResolveInStoredOrder) {
  struct Case {
    std::string name;
    std::vector<std::string> keys;
  } const cases[] = {
      {"core:app:default",
       prefixed("app", {"version", "name", "shell_version", "identifier", "bundle_type",
                        "register_listener", "remove_listener", "supports_multiple_windows"})},
      {"core:event:default", prefixed("event", {"listen", "unlisten", "emit", "emit_to"})},
      {"core:image:default", prefixed("image", {"new", "from_bytes", "from_path", "rgba", "size"})},
      {"core:path:default", prefixed("path", {"resolve_directory", "resolve", "normalize", "join",
                                              "dirname", "extname", "basename", "is_absolute"})},
      {"core:resources:default", prefixed("resources", {"close"})},
      {"core:webview:default", prefixed("webview", {"get_all_webviews", "webview_position",
                                                    "webview_size", "internal_toggle_devtools"})},
      {"deep-link:default", prefixed("deep-link", {"get_current"})},
      {"opener:default", prefixed("opener", {"open_url", "reveal_item_in_dir"})},
      {"window-state:default",
       prefixed("window-state", {"filename", "restore_state", "save_window_state"})},
      {"core:app:allow-exit", prefixed("app", {"exit"})},
      {"core:resources:deny-close", {"deny plugin:resources|close"}},
  };
  for (const Case& c : cases) EXPECT_EQ(resolved_keys(c.name), c.keys) << c.name;
}

// For the three longest default sets, only the size, the leading keys and the last key are
// checked.
TEST(CatalogueTest, LongDefaultSetsKeepTheirOwnOrder) {
  struct Case {
    std::string name;
    std::size_t size;
    std::vector<std::string> first;
    std::string last;
  } const cases[] = {
      {"core:menu:default", 22, prefixed("menu", {"new", "append", "prepend"}),
       "plugin:menu|set_icon"},
      {"core:tray:default", 12, prefixed("tray", {"new", "get_by_id"}),
       "plugin:tray|set_show_menu_on_left_click"},
      {"core:window:default", 28, prefixed("window", {"get_all_windows", "scale_factor"}),
       "plugin:window|internal_toggle_maximize"},
  };
  for (const Case& c : cases) {
    const auto keys = resolved_keys(c.name);
    ASSERT_EQ(keys.size(), c.size) << c.name;
    EXPECT_TRUE(std::equal(c.first.begin(), c.first.end(), keys.begin())) << c.name;
    EXPECT_EQ(keys.back(), c.last) << c.name;
  }
}

// "core:default" is the nine core default sets in member order, 92 commands in all.
TEST(CatalogueTest, CoreDefault) {
  // The parts are path 8, event 4, window 28, webview 4, app 8, image 5, resources 1, menu 22 and
  // tray 12. Equality with core:default shows that it expands its members in place and in this
  // order.
  std::vector<std::string> expected;
  for (const char* facility :
       {"path", "event", "window", "webview", "app", "image", "resources", "menu", "tray"}) {
    auto part = resolved_keys("core:" + std::string(facility) + ":default");
    expected.insert(expected.end(), part.begin(), part.end());
  }
  EXPECT_EQ(expected.size(), 92u);
  EXPECT_EQ(resolved_keys("core:default"), expected);
}

TEST(CatalogueTest, ResolutionErrors) {
  // available lists all thirteen manifest keys in catalogue order, joined by a comma and a space.
  const std::string keys =
      "core, core:app, core:event, core:image, core:menu, core:path, core:resources, core:tray, "
      "core:webview, core:window, deep-link, opener, window-state";
  using K = shell::ResolveError::Kind;
  // A name with no colon is looked up in the app manifest, which this catalogue lacks.
  // tray:default needs its core: prefix, core:allow-exit names a manifest with no permissions, and
  // webview has no allow-title. An underscore makes the whole name invalid.
  struct Case {
    std::string name;
    shell::ResolveError error;
  } const cases[] = {
      {"allow-exit", {.kind = K::MissingManifest, .key = "app manifest", .available = keys}},
      {"tray:default", {.kind = K::MissingManifest, .key = "tray", .available = keys}},
      {"core:allow-exit", {.kind = K::MissingPermission, .key = "core", .name = "allow-exit"}},
      {"core:webview:allow-title",
       {.kind = K::MissingPermission, .key = "core:webview", .name = "allow-title"}},
      {"core:app:allow_exit", {.kind = K::InvalidName, .name = "core:app:allow_exit"}},
  };
  for (const Case& c : cases) {
    auto resolved = shell::resolve_permission_name(catalogue(), c.name);
    ASSERT_FALSE(resolved) << c.name;
    // ResolveError is compared whole, so the kind, key, name and available list all have to match.
    EXPECT_EQ(resolved.error(), c.error) << c.name << ": " << resolved.error().describe();
  }
}

TEST(CatalogueTest, SameIdentifierInTwoManifestsStaysWithItsFacility) {
  // allow-new exists in both menu and tray, and the manifest part of the name decides which
  // command it grants.
  EXPECT_EQ(resolved_keys("core:menu:allow-new"), prefixed("menu", {"new"}));
  EXPECT_EQ(resolved_keys("core:tray:allow-new"), prefixed("tray", {"new"}));
  EXPECT_EQ(resolved_keys("core:tray:deny-set-icon"),
            std::vector<std::string>{"deny plugin:tray|set_icon"});
}

}  // namespace
}  // namespace config

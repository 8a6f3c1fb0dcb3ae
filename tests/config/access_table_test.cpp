// The built-in grants for the window "main".
#include "config/access_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/app_url.h"
#include "config/permission_catalogue.h"

namespace config {
namespace {

// Every granted command, by facility, in key order.
std::vector<std::string> expected_keys() {
  // Facilities and their commands are both in alphabetical order, so the flattened keys come out
  // in the table's own key order. The counts are 8 + 1 + 4 + 5 + 22 + 2 + 8 + 1 + 12 + 4 + 28 =
  // 95.
  const std::vector<std::pair<std::string, std::vector<std::string>>> facilities = {
      {"app",
       {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
        "shell_version", "supports_multiple_windows", "version"}},
      {"deep-link", {"get_current"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"menu",
       {"append",
        "create_default",
        "get",
        "insert",
        "is_checked",
        "is_enabled",
        "items",
        "new",
        "popup",
        "prepend",
        "remove",
        "remove_at",
        "set_accelerator",
        "set_as_app_menu",
        "set_as_help_menu_for_nsapp",
        "set_as_window_menu",
        "set_as_windows_menu_for_nsapp",
        "set_checked",
        "set_enabled",
        "set_icon",
        "set_text",
        "text"}},
      {"opener", {"open_url", "reveal_item_in_dir"}},
      {"path",
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
        "resolve_directory"}},
      {"resources", {"close"}},
      {"tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
        "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
        "set_title", "set_tooltip", "set_visible"}},
      {"webview",
       {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
      {"window",
       {"activity_name",      "available_monitors", "current_monitor", "cursor_position",
        "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
        "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
        "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
        "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
        "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
        "scale_factor",       "scene_identifier",   "theme",           "title"}},
  };
  std::vector<std::string> keys;
  for (const auto& [facility, commands] : facilities)
    for (const auto& command : commands) keys.push_back("plugin:" + facility + "|" + command);
  return keys;
}

// The 95 keys are the 92 core default commands plus deep-link's one and opener's two.
// window-state's commands get no grant at all.
TEST(AccessTableTest, NinetyFiveCommandsWithALocalAndARemoteGrantForMain) {
  const shell::AccessTable table = build_access_table(build_permission_catalogue());
  std::vector<std::string> keys;
  for (const auto& [key, grants] : table.allowed_commands) {
    keys.push_back(key);
    // Each command carries exactly two grants, both for the window labelled main only, with no
    // webview labels and no scope id. The first grant is for local pages, the second for the
    // remote pattern.
    ASSERT_EQ(grants.size(), 2u) << key;
    for (const auto& grant : grants) {
      ASSERT_EQ(grant.windows.size(), 1u);
      EXPECT_EQ(grant.windows[0].text(), "main");
      EXPECT_TRUE(grant.webviews.empty());
      EXPECT_FALSE(grant.scope_id);
    }
    EXPECT_TRUE(grants[0].context.is_local()) << key;
    ASSERT_FALSE(grants[1].context.is_local()) << key;
    EXPECT_EQ(grants[1].context.remote->text(), "https://dealer.pellary.in/*");
  }
  EXPECT_EQ(keys.size(), 95u);
  EXPECT_EQ(keys, expected_keys());
  EXPECT_TRUE(table.denied_commands.empty());
  EXPECT_TRUE(table.command_scopes.empty());

  ASSERT_EQ(table.global_scopes.size(), 1u);
  // The one global scope is opener's, equal to its allow-default-urls address list, with nothing
  // denied.
  const auto& opener = table.global_scopes.at("opener");
  EXPECT_EQ(nlohmann::json(opener.allowed),
            nlohmann::json::parse(
                R"([{"url":"mailto:*"},{"url":"tel:*"},{"url":"http://*"},{"url":"https://*"}])"));
  EXPECT_TRUE(opener.denied.empty());
}

TEST(AccessTableTest, RemotePatternIsTheBuiltInAddressFollowedByAStar) {
  // The remote grant's pattern is the built-in address with a trailing star, so every path under
  // that address is covered.
  EXPECT_EQ(main_window_capability().remote_urls,
            std::vector<std::string>{std::string(DEFAULT_APP_URL) + "*"});
}

}  // namespace
}  // namespace config

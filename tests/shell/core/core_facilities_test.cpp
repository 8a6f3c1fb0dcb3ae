/*
 * Sends reading commands of the app, window, webview and path plugins through the shell fixture
 * against a memory backend with fixed monitors, a config folder and two windows, and compares
 * whole replies or error texts. SetUp grants every command used here, so a failure reflects the
 * command's own handling rather than access control. Calls are made from main, and commands taking
 * a label act on the other window.
 */
#include <gmock/gmock.h>

#include <algorithm>

#include "tests/support/shell_fixture.h"

namespace shell {
namespace {

class CoreFacilities : public fixture::Shell {
 protected:
  void SetUp() override {
    build(fixture::context_granting({"plugin:app|version",
                                     "plugin:app|name",
                                     "plugin:app|identifier",
                                     "plugin:app|shell_version",
                                     "plugin:app|bundle_type",
                                     "plugin:app|supports_multiple_windows",
                                     "plugin:window|inner_size",
                                     "plugin:window|is_maximized",
                                     "plugin:window|title",
                                     "plugin:window|current_monitor",
                                     "plugin:window|available_monitors",
                                     "plugin:window|primary_monitor",
                                     "plugin:window|monitor_from_point",
                                     "plugin:window|internal_toggle_maximize",
                                     "plugin:window|get_all_windows",
                                     "plugin:window|activity_name",
                                     "plugin:window|is_closable",
                                     "plugin:webview|get_all_webviews",
                                     "plugin:webview|webview_size",
                                     "plugin:path|join",
                                     "plugin:path|normalize",
                                     "plugin:path|dirname",
                                     "plugin:path|extname",
                                     "plugin:path|basename",
                                     "plugin:path|is_absolute",
                                     "plugin:path|resolve_directory"}));
    // The right monitor begins where the left one ends, at x 1920, spans 2560 wide and is primary,
    // so a point's monitor and the primary monitor can be told apart by name.
    backend->monitor_list = {{"left", {0, 0}, {1920, 1080}, 1.0},
                             {"right", {1920, 0}, {2560, 1440}, 1.5, /*primary=*/true}};
    // resolve_directory builds appConfig paths from this folder followed by the app identifier.
    backend->folders[UserFolder::RoamingConfig] = "/home/u/.config";
    main = &open("main");
    main->state.title = "Pellary";
    main->state.inner_size = {1366, 820};
    second = &open("second");
    second->state.maximized = true;
  }

  // Point at the windows open returned, set in SetUp so tests can read and change their state.
  testing::MemoryWindow* main = nullptr;
  testing::MemoryWindow* second = nullptr;
};

struct Answer {
  std::string command;
  nlohmann::json args;
  nlohmann::json value;
};

TEST_F(CoreFacilities, AnswerReadingCommands) {
  // bundle_type and current_monitor answer null here; x 2000 falls in right, which covers 1920 up
  // to 4480, while x -5 lies left of every monitor and gives null. b/../c collapses to c, x/..
  // normalizes to ".", extname gives the last extension without its dot, and basename strips a
  // matching ext.
  const std::vector<Answer> answers = {
      {"plugin:app|version", {}, "1.0.0"},
      {"plugin:app|name", {}, "Pellary"},
      {"plugin:app|identifier", {}, "in.pellary.dealer.desktop"},
      {"plugin:app|shell_version", {}, "1.0.0"},
      {"plugin:app|bundle_type", {}, nullptr},
      {"plugin:app|supports_multiple_windows", {}, true},
      {"plugin:window|title", {}, "Pellary"},
      {"plugin:window|inner_size", {}, {{"width", 1366}, {"height", 820}}},
      {"plugin:window|is_maximized", {}, false},
      {"plugin:window|is_maximized", {{"label", "second"}}, true},
      {"plugin:window|is_closable", {}, true},
      {"plugin:window|current_monitor", {}, nullptr},
      {"plugin:window|get_all_windows", {}, {"main", "second"}},
      {"plugin:window|monitor_from_point",
       {{"x", 2000}, {"y", 10}},
       {{"name", "right"},
        {"position", {{"x", 1920}, {"y", 0}}},
        {"size", {{"width", 2560}, {"height", 1440}}},
        {"scaleFactor", 1.5}}},
      {"plugin:window|monitor_from_point", {{"x", -5}, {"y", 10}}, nullptr},
      {"plugin:window|primary_monitor",
       {},
       {{"name", "right"},
        {"position", {{"x", 1920}, {"y", 0}}},
        {"size", {{"width", 2560}, {"height", 1440}}},
        {"scaleFactor", 1.5}}},
      {"plugin:webview|get_all_webviews",
       {},
       {{{"label", "main"}, {"windowLabel", "main"}},
        {{"label", "second"}, {"windowLabel", "second"}}}},
      {"plugin:webview|webview_size", {}, {{"width", 1366}, {"height", 820}}},
      {"plugin:path|join", {{"paths", {"a", "b/../c", "d.txt"}}}, "a/c/d.txt"},
      {"plugin:path|normalize", {{"path", "a/./b/../"}}, "a/"},
      {"plugin:path|normalize", {{"path", "x/.."}}, "."},
      {"plugin:path|dirname", {{"path", "/srv/a/b.tar.gz"}}, "/srv/a"},
      {"plugin:path|extname", {{"path", "/srv/a/b.tar.gz"}}, "gz"},
      {"plugin:path|basename", {{"path", "/srv/a/b.txt"}, {"ext", ".txt"}}, "b"},
      {"plugin:path|is_absolute", {{"path", "rel/x"}}, false},
      {"plugin:path|resolve_directory",
       {{"directory", "appConfig"}, {"path", "state.json"}},
       "/home/u/.config/in.pellary.dealer.desktop/state.json"},
  };
  for (const Answer& answer : answers) {
    // Each reply is compared whole, id 7 included.
    auto reply = call(*main, answer.command, answer.args);
    ASSERT_TRUE(reply.has_value());
#ifdef _WIN32
    // Paths come back with the platform's separator.
    if (nlohmann::json& value = (*reply)["value"]; value.is_string()) {
      std::string text = value.get<std::string>();
      std::replace(text.begin(), text.end(), '\\', '/');
      value = text;
    }
#endif
    EXPECT_EQ(*reply, (nlohmann::json{{"id", 7}, {"ok", true}, {"value", answer.value}}))
        << answer.command << " " << answer.args.dump();
  }
}

TEST_F(CoreFacilities, RefuseBadArgumentsAndUnknownTargets) {
  // Only the error text is compared: a label naming no window or not text, a text coordinate, a
  // mobile-only command, a non-text path element, a path without extension, an absolute path under
  // a base folder, and an unknown base folder.
  const std::vector<Answer> refusals = {
      {"plugin:window|title", {{"label", "missing"}}, "window `missing` not found"},
      {"plugin:window|title",
       {{"label", 3}},
       "invalid argument `label`: expected a text or nothing"},
      {"plugin:window|monitor_from_point",
       {{"x", "1"}, {"y", 1}},
       "invalid argument `x`: expected a number"},
      {"plugin:window|activity_name", {}, "activity_name is only available on mobile platforms"},
      {"plugin:path|join",
       {{"paths", {"a", 1}}},
       "invalid argument `paths`: expected a list of texts"},
      {"plugin:path|extname", {{"path", "README"}}, "the path has no extension"},
      {"plugin:path|resolve_directory",
       {{"directory", "appConfig"}, {"path", "/etc/passwd"}},
       "the path must be relative to the base folder"},
      {"plugin:path|resolve_directory",
       {{"directory", "nowhere"}},
       "unknown base folder `nowhere`"},
  };
  for (const Answer& refusal : refusals) {
    auto reply = call(*main, refusal.command, refusal.args);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ((*reply)["error"], refusal.value) << refusal.command << " " << refusal.args.dump();
  }
}

// The first toggle maximizes main and the labelled one un-maximizes second; once main is made
// non-resizable, a third toggle leaves it maximized.
TEST_F(CoreFacilities, ToggleMaximizeFlipsOnlyResizableWindows) {
  value_of(*main, "plugin:window|internal_toggle_maximize");
  value_of(*main, "plugin:window|internal_toggle_maximize", {{"label", "second"}});
  EXPECT_TRUE(main->state.maximized);
  EXPECT_FALSE(second->state.maximized);
  main->state.resizable = false;
  value_of(*main, "plugin:window|internal_toggle_maximize");
  EXPECT_TRUE(main->state.maximized);
}

}  // namespace
}  // namespace shell

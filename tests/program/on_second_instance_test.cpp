// The running program's answer to a later launch: a sign-in link reaches the listening page, and
// the window "main" is restored, shown and focused whatever else happens.
#include "src/lib/on_second_instance.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "shell/acl/access_table.h"
#include "shell/plugins/deep_link/deep_link.h"
#include "shell/runtime/builder.h"
#include "shell/runtime/events.h"
#include "tests/support/memory_backend.h"

namespace {

const std::string PROGRAM = "/opt/pellary/pellary";
const std::string LINK = "in.pellary.dealer://auth?code=abc";
const std::vector<std::string> FRONT = {"unminimize", "show", "set_focus"};

struct Running {
  shell::App app;
  shell::testing::MemoryBackend* backend;
};

// An application with the deep-link facility (scheme "in.pellary.dealer") when `with_deep_link`,
// and, when `with_window`, a minimized hidden window "main" whose page listens for links.
Running start(bool with_deep_link, bool with_window) {
  auto owned = std::make_unique<shell::testing::MemoryBackend>();
  shell::testing::MemoryBackend* backend = owned.get();
  shell::AppContext context;
  context.config.identifier = "in.pellary.dealer.desktop";
  context.config.plugins["deep-link"] = {{"desktop", {{"schemes", {"in.pellary.dealer"}}}}};
  // The page of "main" is the app's own, which may listen for events.
  context.config.frontend_address = *shell::web::Url::parse("https://dealer.example.com/");
  shell::CommandGrant grant;
  grant.windows.push_back(*shell::LabelPattern::compile("main"));
  context.access_table.allowed_commands[std::string(shell::kListenCommand)] = {grant};
  shell::Builder builder;
  if (with_deep_link) {
    builder.add_facility(std::make_unique<shell::deep_link::DeepLinkFacility>(
        [] { return std::vector<std::string>{PROGRAM}; }));
  }
  auto app = std::move(builder).build(std::move(context), std::move(owned));
  if (!app) throw std::runtime_error(app.error().debug());
  if (with_window) {
    shell::WebviewWindowSpec spec;
    spec.label = "main";
    spec.address = *shell::web::Url::parse("https://dealer.example.com/");
    if (!app->handle().create_window(std::move(spec))) throw std::runtime_error("no window");
    app->handle().page_events().listen("main", std::string(shell::deep_link::kNewUrlEvent));
    backend->window("main")->state.minimized = true;
    backend->window("main")->state.visible = false;
  }
  return {std::move(*app), backend};
}

struct Case {
  const char* name;
  std::vector<std::string> arguments;
  std::optional<std::string> link;  // the link the page gets, if any
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class OnSecondInstance : public testing::TestWithParam<Case> {};

TEST_P(OnSecondInstance, PassesOnAnAcceptedLinkAndBringsTheWindowToTheFront) {
  Running running = start(true, true);
  app::on_second_instance(running.app.handle(), GetParam().arguments, "/home/dealer");

  shell::testing::MemoryWindow& main = *running.backend->window("main");
  auto* deep_link = shell::deep_link::find(running.app.handle());
  if (GetParam().link) {
    ASSERT_EQ(main.evaluated_scripts.size(), 1u);
    EXPECT_NE(main.evaluated_scripts[0].find(std::string(shell::deep_link::kNewUrlEvent)),
              std::string::npos);
    EXPECT_NE(main.evaluated_scripts[0].find(*GetParam().link), std::string::npos);
    EXPECT_EQ(deep_link->current(), std::vector<std::string>{*GetParam().link});
  } else {
    EXPECT_TRUE(main.evaluated_scripts.empty());
    EXPECT_EQ(deep_link->current(), std::nullopt);
  }
  EXPECT_EQ(main.operations, FRONT);
  EXPECT_FALSE(main.state.minimized);
  EXPECT_TRUE(main.state.visible);
  EXPECT_TRUE(main.state.focused);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OnSecondInstance,
    testing::Values(Case{"sign_in_link", {PROGRAM, LINK}, LINK},
                    Case{"no_argument", {PROGRAM}, std::nullopt},
                    Case{"link_and_one_more", {PROGRAM, LINK, "--extra"}, std::nullopt},
                    Case{"web_address", {PROGRAM, "https://dealer.example.com/"}, std::nullopt},
                    Case{"unparsable", {PROGRAM, "in.pellary.dealer://[bad"}, std::nullopt},
                    Case{"empty_argument", {PROGRAM, ""}, std::nullopt},
                    Case{"no_arguments_at_all", {}, std::nullopt}),
    [](const testing::TestParamInfo<Case>& param_info) {
      return std::string(param_info.param.name);
    });

TEST(OnSecondInstanceErrors, EachWindowStepIsTriedWhenTheOnesBeforeFail) {
  Running running = start(true, true);
  shell::testing::MemoryWindow& main = *running.backend->window("main");
  main.failing = {"unminimize", "show"};
  app::on_second_instance(running.app.handle(), {PROGRAM, LINK}, "");
  EXPECT_EQ(main.operations, FRONT);
  EXPECT_TRUE(main.state.focused);
  EXPECT_EQ(main.evaluated_scripts.size(), 1u);
}

TEST(OnSecondInstanceErrors, WithoutWindowTheLinkIsStillKept) {
  Running running = start(true, false);
  app::on_second_instance(running.app.handle(), {PROGRAM, LINK}, "");
  EXPECT_EQ(shell::deep_link::find(running.app.handle())->current(),
            std::vector<std::string>{LINK});
}

TEST(OnSecondInstanceErrors, WithoutDeepLinkTheWindowStillComesToTheFront) {
  Running running = start(false, true);
  app::on_second_instance(running.app.handle(), {PROGRAM, LINK}, "");
  shell::testing::MemoryWindow& main = *running.backend->window("main");
  EXPECT_EQ(main.operations, FRONT);
  EXPECT_TRUE(main.evaluated_scripts.empty());
}

}  // namespace

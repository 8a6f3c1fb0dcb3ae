/*
 * Tests the Builder and the build step that turns an AppContext and a list of facilities into an
 * app running over an in-memory backend. A Recording facility appends one string per hook call to
 * a log the test owns. Each test can then check, as a single list, the order of setup, window
 * creation, window events and exit across facilities. Fixture tests call build() and then reach
 * the app through handle(), backend and app. Setup hooks, tasks posted to the backend and
 * run_return drive the loop until it ends with an exit code.
 */
#include <gmock/gmock.h>

#include "shell/runtime/app.h"
#include "tests/support/shell_fixture.h"

namespace shell {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Logs what the shell asks of a facility, as "<what>:<facility>[:<detail>]".
class Recording : public Facility {
 public:
  // The log is held by reference, so it must outlive the facility. When a failure is given, setup
  // still logs its call and then returns that error.
  Recording(std::string name, std::vector<std::string>& log, std::optional<Error> failure = {})
      : name_(std::move(name)), log_(log), failure_(std::move(failure)) {}

  std::string_view name() const override { return name_; }
  std::expected<void, Error> setup(const AppHandle&, const nlohmann::json& config) override {
    // config.dump() records what the builder passed in. A facility with no entry in the context's
    // plugin config receives JSON null, which is logged as "setup:<name>:null".
    log_.push_back("setup:" + name_ + ":" + config.dump());
    if (failure_) return std::unexpected(*failure_);
    return {};
  }
  // Each facility adds one comment-only script naming itself, so the window test can tell which
  // init script came from which facility.
  std::vector<std::string> page_scripts() const override { return {"/* " + name_ + " */"}; }
  void on_window_created(const AppHandle&, Window& window) override {
    log_.push_back("created:" + name_ + ":" + window.label());
  }
  void on_window_event(const AppHandle& app, Window& window, const WindowEvent& event) override {
    // The window is still there while facilities see its close request.
    bool present = app.window(window.label()) != nullptr;
    log_.push_back("event:" + name_ + ":" + std::to_string(static_cast<int>(event.kind)) +
                   (present ? ":present" : ":gone"));
  }
  void on_exit(const AppHandle&) override { log_.push_back("exit:" + name_); }

 private:
  std::string name_;
  std::vector<std::string>& log_;
  std::optional<Error> failure_;
};

// Five adds give four names: adding deep-link a second time removes its earlier slot and appends
// it after opener.
TEST(Builder, AddingAKnownNameReplacesItAtTheEnd) {
  std::vector<std::string> log;
  Builder builder;
  for (const char* name : {"single-instance", "deep-link", "opener", "deep-link", "window-state"})
    builder.add_facility(std::make_unique<Recording>(name, log));
  EXPECT_THAT(builder.facility_names(),
              ElementsAre("single-instance", "opener", "deep-link", "window-state"));
}

class BuildOrder : public fixture::Shell {};

// The stored facilities are set up in the order given, each with its own entry from
// context.config.plugins. The nine core names resolve through the handle without any Recording. A
// name that was never registered, such as tray, yields nullptr.
TEST_F(BuildOrder, CoreFacilitiesFirstThenStoredOnesWithTheirConfiguration) {
  std::vector<std::string> log;
  AppContext context = fixture::context_granting({});
  context.config.plugins["deep-link"] = {{"desktop", {{"schemes", {"in.pellary.dealer"}}}}};
  std::vector<std::unique_ptr<Facility>> facilities;
  facilities.push_back(std::make_unique<Recording>("single-instance", log));
  facilities.push_back(std::make_unique<Recording>("deep-link", log));
  build(std::move(context), std::move(facilities));
  EXPECT_THAT(log, ElementsAre("setup:single-instance:null",
                               R"(setup:deep-link:{"desktop":{"schemes":["in.pellary.dealer"]}})"));
  for (const char* core :
       {"path", "event", "window", "webview", "app", "resources", "image", "menu", "__shell"})
    EXPECT_NE(handle().facility(core), nullptr) << core;
  EXPECT_EQ(handle().facility("tray"), nullptr);
}

// deep-link fails, so opener is never set up. The returned error puts the facility name in
// backticks in front of the facility's own message.
TEST_F(BuildOrder, AFailingSetUpEndsTheBuildNamingTheFacility) {
  std::vector<std::string> log;
  Builder builder;
  builder.add_facility(std::make_unique<Recording>("single-instance", log));
  builder.add_facility(std::make_unique<Recording>("deep-link", log, Error("bad schemes")));
  builder.add_facility(std::make_unique<Recording>("opener", log));
  auto built =
      builder.build(fixture::context_granting({}), std::make_unique<testing::MemoryBackend>());
  ASSERT_FALSE(built.has_value());
  EXPECT_EQ(built.error().display(), "failed to set up facility `deep-link`: bad schemes");
  EXPECT_THAT(log, ElementsAre("setup:single-instance:null", "setup:deep-link:null"));
}

// The expected order is the spec's own scripts, then one mentioning __SHELL_IPC__, then the
// context's page API scripts in their given order, then each facility's page_scripts; that makes
// five here. The spec sets no icon and ends up with the context's default icon.
TEST_F(BuildOrder, WindowGetsScriptsInOrderAndTheDefaultIcon) {
  std::vector<std::string> log;
  AppContext context = fixture::context_granting({});
  context.page_api_scripts = GlobalApiScripts{"/* core api */", "/* deep-link api */"};
  context.default_window_icon = IconImage{{1, 2, 3, 4}, 1, 1};
  std::vector<std::unique_ptr<Facility>> facilities;
  facilities.push_back(std::make_unique<Recording>("opener", log));
  build(std::move(context), std::move(facilities));
  WebviewWindowSpec spec;
  spec.label = "main";
  spec.init_scripts = {"/* program */"};
  ASSERT_TRUE(handle().create_window(spec).has_value());
  const WebviewWindowSpec& made = backend->window("main")->spec();
  ASSERT_EQ(made.init_scripts.size(), 5u);
  EXPECT_EQ(made.init_scripts[0], "/* program */");
  EXPECT_THAT(made.init_scripts[1], HasSubstr("__SHELL_IPC__"));
  EXPECT_EQ(made.init_scripts[2], "/* core api */");
  EXPECT_EQ(made.init_scripts[3], "/* deep-link api */");
  EXPECT_EQ(made.init_scripts[4], "/* opener */");
  EXPECT_EQ(made.icon, (IconImage{{1, 2, 3, 4}, 1, 1}));
  EXPECT_EQ(log.back(), "created:opener:main");
  // The label main is already in use, so a second create_window with the same spec must fail.
  EXPECT_FALSE(handle().create_window(spec).has_value()) << "a second window labelled main";
}

// The setup hook opens main, and the posted task then asks to close it once the loop runs. The
// facility sees two window events while main is still listed, followed by its exit hook.
// run_return then reports a Ready run event and one non-Ready run event, returns 0 and leaves no
// windows.
TEST_F(BuildOrder, ClosingTheLastWindowEndsTheLoopWithZeroAfterExitHooks) {
  std::vector<std::string> log;
  std::vector<std::unique_ptr<Facility>> facilities;
  facilities.push_back(std::make_unique<Recording>("window-state", log));
  build(fixture::context_granting({}), std::move(facilities));
  std::vector<std::string> run_events;
  backend->post([&] { backend->window("main")->request_close(); });
  int calls = 0;
  // A setup hook replaced through state() after build still takes effect, and run_return calls it
  // exactly once.
  handle().state().setup = [&](const AppHandle& running) -> std::expected<void, Error> {
    ++calls;
    WebviewWindowSpec spec;
    spec.label = "main";
    if (auto made = running.create_window(spec); !made) return std::unexpected(made.error());
    return {};
  };
  int code = app->run_return([&](const AppHandle&, const RunEvent& event) {
    run_events.push_back(event.kind == RunEvent::Kind::Ready ? "ready" : "exit");
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(calls, 1);
  EXPECT_THAT(run_events, ElementsAre("ready", "exit"));
  EXPECT_THAT(log, ElementsAre("setup:window-state:null", "created:window-state:main",
                               "event:window-state:2:present", "event:window-state:3:present",
                               "exit:window-state"));
  EXPECT_TRUE(backend->windows().empty());
}

TEST_F(BuildOrder, ClosingOneOfTwoWindowsKeepsTheLoopRunning) {
  build(fixture::context_granting({}));
  open("main");
  open("second");
  std::vector<std::string> labels;
  backend->post([&] { backend->window("second")->request_close(); });
  backend->post([&] { labels = handle().window_labels(); });
  // With main still open, the close does not end the loop. The loop stops only when the memory
  // backend goes idle, returning kIdleExitCode, and by then only main is listed.
  EXPECT_EQ(app->run_return({}), testing::MemoryBackend::kIdleExitCode);
  EXPECT_THAT(labels, ElementsAre("main"));
}

// An error from the setup hook kills the process during run_return instead of being returned. The
// death message wraps the hook's error text in two prefixes.
TEST(BuilderDeath, SetupErrorIsFatalWithItsText) {
  EXPECT_DEATH(
      {
        auto app =
            Builder()
                .setup([](const AppHandle&) -> std::expected<void, Error> {
                  return std::unexpected(Error("PELLARY_URL is empty"));
                })
                .build(fixture::context_granting({}), std::make_unique<testing::MemoryBackend>());
        app->run_return({});
      },
      "Failed to setup app: error encountered during setup hook: PELLARY_URL is empty");
}

TEST(Builder, RunsSetupHookOnce) {
  int calls = 0;
  auto app = Builder()
                 .setup([&](const AppHandle& handle) -> std::expected<void, Error> {
                   ++calls;
                   // Calling exit from inside setup is honoured: run_return returns 3, even though
                   // the AppContext is default-constructed.
                   handle.exit(3);
                   return {};
                 })
                 .build(AppContext{}, std::make_unique<testing::MemoryBackend>());
  ASSERT_TRUE(app.has_value());
  EXPECT_EQ(app->run_return({}), 3);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace shell

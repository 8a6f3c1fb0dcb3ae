/*
 * Exercises the window-state facility end to end through a built shell with an in-memory backend.
 * A test writes a state file into a temporary roaming folder, then start() builds the app, whose
 * set-up loads that file. open() creates a window, and that window's recorded operations show what
 * the restore did. Events fired by hand show what the in-memory cache follows, and cached() reads
 * that cache directly. The file is written only on a normal end of the event loop or by a page
 * command, so tests read it back after run_to_normal_end() or a save.
 */
#include <gmock/gmock.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/plugins/window_state/state_file_reader.h"
#include "shell/plugins/window_state/state_file_writer.h"
#include "shell/plugins/window_state/window_state.h"
#include "shell/runtime/app.h"
#include "shell/runtime/app_state.h"
#include "shell/runtime/builder.h"
#include "tests/shell/plugins/window_state/print_state.h"
#include "tests/shell/plugins/window_state/temp_folder.h"
#include "tests/support/memory_backend.h"

namespace shell::window_state {
namespace {

using shell::testing::MemoryBackend;
using shell::testing::MemoryWindow;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr std::int32_t kI32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kI32Min = std::numeric_limits<std::int32_t>::min();

// Like the platforms' windows: moving or resizing a maximized window un-maximizes it first. And
// like a Win32 window, moves and resizes are reported before the call returns, so the events
// that a restore causes arrive while it is in progress.
class ReportingWindow : public MemoryWindow {
 public:
  using MemoryWindow::MemoryWindow;
  // The window is un-maximized before delegating, and Moved fires only if the move succeeded.
  // Because it fires synchronously, the facility receives it while its own restore is still
  // running, which is what the tests below rely on.
  std::expected<void, Error> set_outer_position(PhysicalPosition position) override {
    state.maximized = false;
    auto done = MemoryWindow::set_outer_position(position);
    if (done) fire({WindowEvent::Kind::Moved, {}, position});
    return done;
  }
  // Same pattern as the move: un-maximize first, then report Resized synchronously and only on
  // success.
  std::expected<void, Error> set_inner_size(PhysicalSize size) override {
    state.maximized = false;
    auto done = MemoryWindow::set_inner_size(size);
    if (done) fire({WindowEvent::Kind::Resized, size, {}});
    return done;
  }
};

// Creates ReportingWindow instead of MemoryWindow and remembers a non-owning pointer to each one
// by label, so tests get the concrete window back. The unique_ptr itself goes to the caller. A
// second window with the same label overwrites the entry.
class ReportingBackend : public MemoryBackend {
 public:
  std::expected<std::unique_ptr<BackendWindow>, Error> create_window(
      WebviewWindowSpec spec, WindowCallbacks callbacks) override {
    auto window = std::make_unique<ReportingWindow>(*this, std::move(spec), std::move(callbacks));
    created[window->label()] = window.get();
    return window;
  }
  std::map<std::string, ReportingWindow*> created;
};

// A single 1920 x 1080 monitor at the origin, the default for start(). Saved places such as (300,
// 200) at 1000 x 700 lie on it and so get applied.
const Monitor kScreen{"screen", {0, 0}, {1920, 1080}, 1.0};

class WindowState : public ::testing::Test {
 protected:
  // Roaming config folder, then the identifier set in start(), then the file name. The tests
  // expect the facility to read and write exactly here.
  std::filesystem::path state_file() const {
    return temp.path() / "in.pellary.dealer.desktop" / ".window-state.json";
  }
  // The identifier folder does not exist in a fresh temp folder, hence create_directories. Binary
  // mode keeps every byte as given, including the corrupt inputs.
  void write_state_file(const std::string& text) const {
    std::filesystem::create_directories(state_file().parent_path());
    std::ofstream(state_file(), std::ios::binary) << text;
  }
  std::string state_file_text() const { return read_file_text(state_file()).value_or("<none>"); }

  // Builds the shell with the facility; set-up loads the file.
  void start(Options options = {}, std::vector<Monitor> monitors = {kScreen}) {
    // Tearing down the previous shell first lets a test call start() several times, for example
    // once per loop case. Each call builds a fresh shell that loads the file again.
    app.reset();
    auto owned = std::make_unique<ReportingBackend>();
    backend = owned.get();
    // Points the roaming config folder at the temp folder so the state file lands under it.
    backend->folders[UserFolder::RoamingConfig] = temp.path();
    backend->monitor_list = std::move(monitors);
    AppContext context;
    context.config.product_name = "Pellary";
    context.config.version = "1.0.0";
    context.config.identifier = "in.pellary.dealer.desktop";
    context.config.frontend_address = *web::Url::parse("https://dealer.example/");
    // The raw pointer is taken before the unique_ptr moves into the builder. cached() and the
    // page-command test use it afterwards.
    auto made = make_facility(std::move(options));
    facility = made.get();
    Builder builder;
    builder.add_facility(std::move(made));
    auto built = builder.build(std::move(context), std::move(owned));
    // An ASSERT in a void helper only returns from start(). The calling test goes on with app left
    // empty.
    ASSERT_TRUE(built.has_value()) << built.error().debug();
    app.emplace(std::move(*built));
  }

  // A window as the program creates "main": maximized, 1366 x 820.
  ReportingWindow& open(const std::string& label, bool maximized = true) {
    WebviewWindowSpec spec;
    spec.label = label;
    spec.address = *web::Url::parse("https://dealer.example/");
    spec.inner_size = {1366, 820};
    spec.maximized = maximized;
    // The spec matches how the program creates its window. at() throws if the backend created no
    // window under this label.
    auto created = app->handle().create_window(std::move(spec));
    EXPECT_TRUE(created.has_value());
    return *backend->created.at(label);
  }

  // Runs the event loop until it ends on its own, like the end of a normal run.
  void run_to_normal_end() {
    // The handler ignores every event. Reaching the loop's own end is what makes the facility
    // write the file.
    app->run_return([](const AppHandle&, const RunEvent&) {});
  }

  // A missing entry yields the sentinel {99, 99}, so an expected state can never match an absent
  // entry by accident.
  SavedState cached(const std::string& label) const {
    auto found = facility->cache().find(label);
    return found == facility->cache().end() ? SavedState{99, 99} : found->second;
  }

  // Members are destroyed in reverse order, so app goes before temp and anything written during
  // teardown still has its folder.
  testing::TempFolder temp;
  ReportingBackend* backend = nullptr;
  WindowStateFacility* facility = nullptr;
  std::optional<App> app;
};

Options with_flags(StateFlags flags) {
  Options options;
  options.flags = flags;
  return options;
}

// Builds the expected file text with the same writer the facility uses, so comparisons are byte
// for byte.
std::string saved_file(const std::string& label, const SavedState& state) {
  return format_saved_states({{label, state}});
}

// With no file, the created window is recorded as is: 1366 x 820 at (0, 0), maximized, visible and
// decorated. Its only operations are show and set_focus.
TEST_F(WindowState, FirstRunRecordsTheCreatedWindowAndShowsIt) {
  start();
  MemoryWindow& main = open("main");
  EXPECT_EQ(cached("main"), (SavedState{1366, 820, 0, 0, 0, 0, true, true, true, false}));
  EXPECT_THAT(main.operations, ElementsAre("show", "set_focus"));
}

TEST_F(WindowState, AppliesASavedStateStepByStep) {
  // Fields in order are width, height, x, y, prev_x, prev_y, maximized, visible, decorated,
  // fullscreen. Here the window is undecorated and full screen at (300, 200).
  write_state_file(saved_file("main", {1000, 700, 300, 200, 5, 6, false, true, false, true}));
  start();
  MemoryWindow& main = open("main");
  EXPECT_THAT(main.operations,
              ElementsAre("set_decorations", "unmaximize", "set_outer_position", "set_inner_size",
                          "set_fullscreen", "show", "set_focus"));
  EXPECT_FALSE(main.state.maximized);
  EXPECT_EQ(main.state.outer_position, (PhysicalPosition{300, 200}));
  EXPECT_EQ(main.state.inner_size, (PhysicalSize{1000, 700}));
  EXPECT_FALSE(main.state.decorated);
  EXPECT_TRUE(main.state.fullscreen);
  // The moves and resizes of the restore itself are not recorded over the state being applied.
  EXPECT_EQ(cached("main"), (SavedState{1000, 700, 300, 200, 5, 6, false, true, false, true}));
}

TEST_F(WindowState, AMaximizedStateGoesToItsEarlierPlaceThenMaximizes) {
  // Maximized with prev (310, 220): the window is placed at prev rather than at x, y (0, 0),
  // sized, and only then maximized.
  write_state_file(saved_file("main", {1000, 700, 0, 0, 310, 220, true, true, true, false}));
  start();
  MemoryWindow& main = open("main", false);
  EXPECT_THAT(main.operations,
              ElementsAre("set_decorations", "unmaximize", "set_outer_position", "set_inner_size",
                          "maximize", "set_fullscreen", "show", "set_focus"));
  EXPECT_EQ(main.state.outer_position, (PhysicalPosition{310, 220}));
  EXPECT_TRUE(main.state.maximized);
  // Its move to (310, 220) came while the restore was in progress and is not recorded.
  EXPECT_EQ(cached("main"), (SavedState{1000, 700, 0, 0, 310, 220, true, true, true, false}));
}

// visible false means neither show nor hide is called, so the window keeps whatever visibility it
// was created with.
TEST_F(WindowState, SavedHiddenNeitherShowsNorHides) {
  write_state_file(saved_file("main", {1000, 700, 300, 200, 0, 0, false, false, true, false}));
  start();
  MemoryWindow& main = open("main", false);
  EXPECT_THAT(main.operations, Not(Contains("show")));
  EXPECT_THAT(main.operations, Not(Contains("set_focus")));
  EXPECT_THAT(main.operations, Not(Contains("hide")));
}

TEST_F(WindowState, AnEmptySavedStateCountsAsNone) {
  // A default-constructed saved state counts as no entry. The window is shown as usual and its
  // created state replaces the entry in the cache.
  write_state_file(saved_file("main", SavedState{}));
  start();
  MemoryWindow& main = open("main");
  EXPECT_THAT(main.operations, ElementsAre("show", "set_focus"));
  EXPECT_EQ(cached("main"), (SavedState{1366, 820, 0, 0, 0, 0, true, true, true, false}));
}

TEST_F(WindowState, AnUnreadableFileIsIgnoredUntilTheNextNormalEnd) {
  // Each text fails to parse, so set-up behaves as if there were no file. The file is left as it
  // is while running and is overwritten only on the normal end.
  for (const std::string corrupt :
       {R"({"main": {"width": 1})", "{\"main\": [1, 2]}", "\xff\xfe garbage"}) {
    write_state_file(corrupt);
    start();
    MemoryWindow& main = open("main");
    EXPECT_THAT(main.operations, ElementsAre("show", "set_focus")) << corrupt;
    EXPECT_EQ(state_file_text(), corrupt) << "left alone while running";
    run_to_normal_end();
    EXPECT_EQ(state_file_text(),
              saved_file("main", {1366, 820, 0, 0, 0, 0, true, true, true, false}));
  }
}

#ifndef _WIN32
// Before, a pipe in the file's place hung the start for good, and a link to /dev/zero read on
// until memory ran out.
TEST_F(WindowState, APipeOrDeviceInTheFilesPlaceIsADamagedFile) {
  // A named pipe and a symlink to /dev/zero must both count as damaged files rather than be read.
  // The normal end then puts a regular file in their place.
  const std::vector<std::pair<std::string, std::function<void(const std::filesystem::path&)>>>
      cases = {
          {"pipe", [](const auto& path) { ::mkfifo(path.c_str(), 0600); }},
          {"/dev/zero",
           [](const auto& path) { std::filesystem::create_symlink("/dev/zero", path); }},
      };
  for (const auto& [name, make] : cases) {
    std::filesystem::create_directories(state_file().parent_path());
    // Removes what the previous iteration wrote, so make() can create the pipe or link at that
    // path.
    std::filesystem::remove(state_file());
    make(state_file());
    start();
    MemoryWindow& main = open("main");
    EXPECT_THAT(main.operations, ElementsAre("show", "set_focus")) << name;
    run_to_normal_end();
    // symlink_status looks at the path itself, so a link left in place would fail here even if its
    // target were a regular file.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(state_file())))
        << name;
    EXPECT_EQ(state_file_text(),
              saved_file("main", {1366, 820, 0, 0, 0, 0, true, true, true, false}))
        << name;
  }
}
#endif

// prev keeps the place before the latest move. Starting from (0, 0), the move to (100, 50) makes
// x, y = 100, 50; the move to (-20, 70) then gives x, y = -20, 70 and prev = 100, 50.
TEST_F(WindowState, FollowsMovesAndResizesOfANormalWindow) {
  start();
  MemoryWindow& main = open("main", false);
  main.fire({WindowEvent::Kind::Moved, {}, {100, 50}});
  main.fire({WindowEvent::Kind::Moved, {}, {-20, 70}});
  main.fire({WindowEvent::Kind::Resized, {1200, 800}, {}});
  EXPECT_EQ(cached("main"), (SavedState{1200, 800, -20, 70, 100, 50, false, true, true, false}));
}

// Each case starts from the saved state {1000, 700, 10, 20, 1, 2, ...}, sets the window's
// maximized and minimized flags, fires one event, and compares the cache.
struct FollowCase {
  std::string name;
  bool maximized;
  bool minimized;
  WindowEvent event;
  SavedState expected;  // from {1000, 700, 10, 20, 1, 2, ...}
};

TEST_F(WindowState, WhatIsNotAMoveOrResizeOfANormalWindowIsNotFollowed) {
  const std::vector<FollowCase> cases = {
      {"resize while maximized",
       true,
       false,
       {WindowEvent::Kind::Resized, {1920, 1050}, {}},
       {1000, 700, 10, 20, 1, 2, false, true, true, false}},
      {"resize while minimized",
       false,
       true,
       {WindowEvent::Kind::Resized, {160, 28}, {}},
       {1000, 700, 10, 20, 1, 2, false, true, true, false}},
      {"move while minimized",
       false,
       true,
       {WindowEvent::Kind::Moved, {}, {-32000, -32000}},
       {1000, 700, 10, 20, 1, 2, false, true, true, false}},
      // The place before maximizing goes to prev_x and prev_y.
      {"move while maximized",
       true,
       false,
       {WindowEvent::Kind::Moved, {}, {0, 0}},
       {1000, 700, 0, 0, 10, 20, false, true, true, false}},
      {"move to where it is",
       false,
       false,
       {WindowEvent::Kind::Moved, {}, {10, 20}},
       {1000, 700, 10, 20, 1, 2, false, true, true, false}},
      {"focus",
       false,
       false,
       {WindowEvent::Kind::Focused, {}, {}},
       {1000, 700, 10, 20, 1, 2, false, true, true, false}},
  };
  for (const FollowCase& c : cases) {
    write_state_file(saved_file("main", {1000, 700, 10, 20, 1, 2, false, true, true, false}));
    start();
    MemoryWindow& main = open("main", false);
    // Setting the flags directly, rather than through calls, leaves no operations or events that
    // could change the cache before the event under test.
    main.state.maximized = c.maximized;
    main.state.minimized = c.minimized;
    main.fire(c.event);
    EXPECT_EQ(cached("main"), c.expected) << c.name;
  }
}

TEST_F(WindowState, FlagsLimitWhatIsFollowed) {
  // With only MAXIMIZED and VISIBLE tracked, size and position stay 0 in the cache whatever moves
  // or resizes arrive.
  start(with_flags(MAXIMIZED | VISIBLE));
  MemoryWindow& main = open("main", false);
  main.fire({WindowEvent::Kind::Moved, {}, {100, 50}});
  main.fire({WindowEvent::Kind::Resized, {1200, 800}, {}});
  EXPECT_EQ(cached("main"), (SavedState{0, 0, 0, 0, 0, 0, false, true, true, false}));
}

TEST_F(WindowState, CloseRequestRecordsTheFinalStateAndTheNormalEndWritesIt) {
  start();
  MemoryWindow& main = open("main");
  // The user un-maximizes, moves and resizes the window, then closes it, which ends the loop.
  main.state.maximized = false;
  // The Moved event is followed by direct state changes that fire no event. What gets written
  // (1300 x 760 at (240, 130), undecorated) therefore comes from reading the window on the close
  // request, not from events.
  main.fire({WindowEvent::Kind::Moved, {}, {200, 100}});
  main.state.outer_position = {240, 130};
  main.state.inner_size = {1300, 760};
  main.state.decorated = false;
  main.request_close();
  run_to_normal_end();
  EXPECT_EQ(state_file_text(),
            saved_file("main", {1300, 760, 240, 130, 0, 0, false, true, false, false}));

  // The next start puts it back there.
  start();
  MemoryWindow& again = open("main");
  EXPECT_FALSE(again.state.maximized);
  EXPECT_EQ(again.state.outer_position, (PhysicalPosition{240, 130}));
  EXPECT_EQ(again.state.inner_size, (PhysicalSize{1300, 760}));
}

TEST_F(WindowState, ClosingMaximizedKeepsTheSizeAndPlaceToComeBackTo) {
  // On closing while maximized, the saved size and place are kept and only maximized turns true.
  // Reopening then maximizes over the saved place.
  write_state_file(saved_file("main", {1000, 700, 300, 200, 0, 0, false, true, true, false}));
  start();
  MemoryWindow& main = open("main", false);
  main.state.maximized = true;
  main.state.inner_size = {1920, 1050};
  main.state.outer_position = {0, 0};
  main.request_close();
  EXPECT_EQ(cached("main"), (SavedState{1000, 700, 300, 200, 0, 0, true, true, true, false}));
}

TEST_F(WindowState, AnEmptySizeNeverReplacesTheStoredOne) {
  // Whether the width or the height is zero, the stored 1000 x 700 is kept, while the position
  // still updates to (50, 60).
  for (const PhysicalSize empty : {PhysicalSize{0, 500}, PhysicalSize{500, 0}}) {
    write_state_file(saved_file("main", {1000, 700, 300, 200, 7, 8, false, true, true, false}));
    start();
    MemoryWindow& main = open("main", false);
    main.state.inner_size = empty;
    main.state.outer_position = {50, 60};
    main.request_close();
    EXPECT_EQ(cached("main"), (SavedState{1000, 700, 50, 60, 7, 8, false, true, true, false}));
  }
}

// "settings" has no open window, yet its entry is written back unchanged next to the updated
// "main".
TEST_F(WindowState, SavingUpdatesOpenWindowsAndKeepsEntriesOfOthers) {
  const SavedState elsewhere{640, 480, 5, 5, 0, 0, false, true, true, false};
  write_state_file(format_saved_states({{"settings", elsewhere}}));
  start();
  MemoryWindow& main = open("main", false);
  main.state.inner_size = {1111, 777};
  run_to_normal_end();
  auto written = parse_saved_states(state_file_text());
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(written->at("settings"), elsewhere);
  EXPECT_EQ(written->at("main").width, 1111u);
}

// The file did not exist before, so this also shows that neither set-up nor opening the window
// wrote it.
TEST_F(WindowState, NothingIsWrittenWithoutANormalEnd) {
  start();
  open("main");
  app.reset();  // torn down without the loop's end, as after a fail-fast
  EXPECT_FALSE(std::filesystem::exists(state_file()));
}

// An untracked window gets no operations and no cache entry. A not-restored window gets no
// operations but its moves are followed, so the cache holds only main with x, y = 100, 50.
TEST_F(WindowState, UntrackedWindowsAreLeftAlone) {
  Options options;
  options.untracked_windows = {"splash"};
  options.not_restored_windows = {"main"};
  start(options);
  MemoryWindow& splash = open("splash");
  MemoryWindow& main = open("main");
  EXPECT_THAT(splash.operations, IsEmpty());
  EXPECT_THAT(main.operations, IsEmpty());
  main.fire({WindowEvent::Kind::Moved, {}, {100, 50}});
  EXPECT_THAT(facility->cache(), ElementsAre(::testing::Pair("main", SavedState{0, 0, 100, 50})));
}

TEST_F(WindowState, PageCommands) {
  write_state_file(saved_file("main", {1000, 700, 300, 200, 0, 0, false, true, true, false}));
  start();
  MemoryWindow& main = open("main");
  // The facility's result is optional around expected. Nothing means the command was not handled;
  // this turns that into an error and otherwise returns the inner result.
  auto invoke = [&](std::string command, nlohmann::json args) {
    Invocation call;
    call.command = std::move(command);
    call.args = std::move(args);
    auto result = facility->invoke(app->handle(), call);
    EXPECT_TRUE(result.has_value());
    return result.value_or(std::unexpected(Error("not handled")));
  };
  EXPECT_EQ(invoke("filename", nlohmann::json::object()), nlohmann::json(".window-state.json"));

  main.state.inner_size = {900, 600};
  main.operations.clear();
  // Restoring with SIZE alone un-maximizes and sets the size, but does not move the window.
  EXPECT_TRUE(invoke("restore_state", {{"label", "main"}, {"flags", SIZE}}).has_value());
  EXPECT_THAT(main.operations, ElementsAre("unmaximize", "set_inner_size"));
  EXPECT_EQ(main.state.inner_size, (PhysicalSize{1000, 700}));

  main.state.inner_size = {1234, 567};
  // A save writes the file at once, without a normal end. With SIZE only the size is taken from
  // the window; the other fields come from the cache.
  EXPECT_TRUE(invoke("save_window_state", {{"flags", SIZE}}).has_value());
  EXPECT_EQ(state_file_text(),
            saved_file("main", {1234, 567, 300, 200, 0, 0, false, true, true, false}));

  EXPECT_EQ(invoke("restore_state", {{"label", "nowhere"}, {"flags", ALL}}).error().display(),
            "window not found: nowhere");
  // A numeric flags value that the facility rejects fails, and so does flags given as text.
  EXPECT_FALSE(invoke("save_window_state", {{"flags", 64}}).has_value());
  EXPECT_FALSE(invoke("save_window_state", {{"flags", "all"}}).has_value());
  Invocation other;
  // An unknown command is not handled, so invoke returns nothing at all.
  other.command = "forget";
  EXPECT_FALSE(facility->invoke(app->handle(), other).has_value());
}

}  // namespace
}  // namespace shell::window_state

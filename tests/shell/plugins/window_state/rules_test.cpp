/*
 * Tests the free functions behind the facility on a single MemoryWindow with no shell. apply_state
 * takes a saved state, flags and a monitor list, performs the restore steps in a fixed order and
 * stops at the first failing step. read_state takes only the flagged parts of the window's current
 * state, and update_state folds the window into an existing saved state. The operations recorded
 * on the window show which steps ran.
 */
#include <gmock/gmock.h>

#include <limits>
#include <string>
#include <vector>

#include "shell/plugins/window_state/window_rules.h"
#include "tests/shell/plugins/window_state/print_state.h"
#include "tests/support/memory_backend.h"

namespace shell::window_state {
namespace {

using shell::testing::MemoryBackend;
using shell::testing::MemoryWindow;
using ::testing::ElementsAre;

constexpr std::int32_t kI32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kI32Min = std::numeric_limits<std::int32_t>::min();

class Rules : public ::testing::Test {
 protected:
  MemoryBackend backend;
  MemoryWindow window{backend, WebviewWindowSpec{}, WindowCallbacks{}};
};

struct PlacementCase {
  std::string name;
  SavedState state;
  std::vector<Monitor> monitors;
  int moves;  // how often the window is moved: once for every monitor that a corner lies on
};

Monitor monitor(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height) {
  return {"m", {x, y}, {width, height}, 1.0};
}

// With the default 1000 x 700, the corners lie at x or x + 1000 and y or y + 700.
SavedState at(std::int32_t x, std::int32_t y, std::uint32_t width = 1000,
              std::uint32_t height = 700) {
  SavedState state;
  state.x = x;
  state.y = y;
  state.width = width;
  state.height = height;
  return state;
}

TEST_F(Rules, ThePositionIsAppliedOnlyWhenACornerLiesOnAMonitor) {
  const Monitor screen = monitor(0, 0, 1920, 1080);
  // A monitor covers [mx, mx + mw), and the right corner is x + width. So (-1000, 100) puts the
  // right corner at 0, which is on the screen, while (-1001, 100) puts it at -1, which is off. At
  // (1500, 100) the left corners lie on the first monitor and the right corners at 2500 on the
  // second, which gives two moves.
  const std::vector<PlacementCase> cases = {
      {"inside", at(100, 100), {screen}, 1},
      {"only the bottom-right corner on it", at(-900, -600), {screen}, 1},
      {"only the top-right corner on it", at(-900, 1000), {screen}, 1},
      {"right edge on its left edge", at(-1000, 100), {screen}, 1},
      {"left of it", at(-1001, 100), {screen}, 0},
      {"right edge is outside", at(1920, 100), {screen}, 0},
      {"bottom edge is outside", at(100, 1080), {screen}, 0},
      {"on the second monitor", at(2000, 100), {screen, monitor(1920, 0, 1280, 1024)}, 1},
      {"across two monitors", at(1500, 100), {screen, monitor(1920, 0, 1280, 1024)}, 2},
      {"far away", at(30000, 30000), {screen, monitor(1920, 0, 1280, 1024)}, 0},
      {"no monitors", at(100, 100), {}, 0},
      // x + width wraps to kI32Min + 9, which lies on a monitor at the far left.
      {"right edge wraps around", at(kI32Max - 10, 0, 20, 10), {monitor(kI32Min, 0, 100, 100)}, 1},
      // mx + mw wraps below mx: nothing can lie on that monitor.
      {"monitor edge wraps around", at(kI32Max - 2, 0, 1, 1), {monitor(kI32Max - 5, 0, 10, 10)}, 0},
  };
  for (const PlacementCase& c : cases) {
    window.operations.clear();
    // The position is reset each pass, so a skipped move cannot inherit the previous case's
    // position.
    window.state.outer_position = {-1, -1};
    ASSERT_TRUE(apply_state(window, c.state, ALL, c.monitors).has_value()) << c.name;
    const auto moves = std::count(window.operations.begin(), window.operations.end(),
                                  std::string("set_outer_position"));
    EXPECT_EQ(moves, c.moves) << c.name;
    if (c.moves > 0) {
      EXPECT_EQ(window.state.outer_position, (PhysicalPosition{c.state.x, c.state.y})) << c.name;
    }
    // Size, maximized and full screen do not depend on the monitors.
    EXPECT_EQ(window.state.inner_size, (PhysicalSize{c.state.width, c.state.height})) << c.name;
  }
}

// At (-5000, -5000) no corner lies on the monitor, so the move is skipped, yet size, maximize and
// full screen are still applied.
TEST_F(Rules, AnOffScreenMaximizedStateIsStillMaximized) {
  SavedState state = at(-5000, -5000);
  state.maximized = true;
  state.fullscreen = true;
  ASSERT_TRUE(apply_state(window, state, ALL, {monitor(0, 0, 1920, 1080)}).has_value());
  EXPECT_THAT(window.operations, ElementsAre("set_decorations", "unmaximize", "set_inner_size",
                                             "maximize", "set_fullscreen", "show", "set_focus"));
}

// Each case names one operation to fail. The recorded list includes the failing step and nothing
// after it, so for "show" the maximize and full-screen steps ran but set_focus did not.
TEST_F(Rules, TheFirstFailingStepEndsTheRestore) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"set_decorations", {"set_decorations"}},
      {"unmaximize", {"set_decorations", "unmaximize"}},
      {"set_outer_position", {"set_decorations", "unmaximize", "set_outer_position"}},
      {"set_inner_size", {"set_decorations", "unmaximize", "set_outer_position", "set_inner_size"}},
      {"show",
       {"set_decorations", "unmaximize", "set_outer_position", "set_inner_size", "maximize",
        "set_fullscreen", "show"}},
  };
  SavedState state = at(100, 100);
  state.maximized = true;
  for (const auto& [failing, expected] : cases) {
    window.operations.clear();
    window.failing = {failing};
    EXPECT_FALSE(apply_state(window, state, ALL, {monitor(0, 0, 1920, 1080)}).has_value());
    EXPECT_EQ(window.operations, expected) << failing;
  }
}

// Parts that are not flagged keep the defaults: size 0 x 0 at (0, 0), not maximized, visible,
// decorated, not full screen.
TEST_F(Rules, ReadingTakesOnlyTheFlaggedParts) {
  window.state.inner_size = {1366, 820};
  window.state.outer_position = {-8, -8};
  window.state.maximized = true;
  window.state.visible = false;
  window.state.decorated = false;
  window.state.fullscreen = true;
  EXPECT_EQ(read_state(window, ALL),
            (SavedState{1366, 820, -8, -8, 0, 0, true, false, false, true}));
  EXPECT_EQ(read_state(window, POSITION | FULLSCREEN),
            (SavedState{0, 0, -8, -8, 0, 0, false, true, true, true}));
}

// While the window is minimized, its size and position are ignored but full screen is still read.
// Once it is no longer minimized they are taken, and prev is never touched. With MAXIMIZED alone,
// the unmaximized window leaves the state equal to before.
TEST_F(Rules, UpdatingLeavesPrevAloneAndGeometryOfMinimizedWindows) {
  const SavedState before{1000, 700, 300, 200, 7, 8, false, true, true, false};
  window.state.inner_size = {1200, 900};
  window.state.outer_position = {40, 50};
  window.state.minimized = true;
  window.state.fullscreen = true;
  SavedState state = before;
  ASSERT_TRUE(update_state(state, window, ALL).has_value());
  EXPECT_EQ(state, (SavedState{1000, 700, 300, 200, 7, 8, false, true, true, true}));

  window.state.minimized = false;
  ASSERT_TRUE(update_state(state, window, ALL).has_value());
  EXPECT_EQ(state, (SavedState{1200, 900, 40, 50, 7, 8, false, true, true, true}));

  state = before;
  ASSERT_TRUE(update_state(state, window, MAXIMIZED).has_value());
  EXPECT_EQ(state, before);
}

}  // namespace
}  // namespace shell::window_state

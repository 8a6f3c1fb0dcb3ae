// Window operations and their events, in physical pixels, under a real window manager (openbox).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display_session.h"
#include "loopback_server.h"
#include "shell/backend/backend.h"

namespace {

using backend_test::display_backend;
using backend_test::pump_until;
using backend_test::run_tool;
using Kind = shell::WindowEvent::Kind;

// Fixture that opens one window through the display backend, collects every event the window
// reports in events_, and reads its current state through snapshots; all sizes and positions are
// physical pixels.
class WindowOpsTest : public ::testing::Test {
 protected:
  // Label and address are always overwritten, and an empty title gets a fresh one from the shared
  // counter, such as ops-1 then ops-2, so a test can find this window by title. Returns only once
  // a Resized event has arrived.
  void open(shell::WebviewWindowSpec spec) {
    spec.label = "main";
    spec.address = *shell::web::Url::parse("about:blank");
    if (spec.title.empty()) spec.title = "ops-" + std::to_string(++serial_);
    title_ = spec.title;
    auto created = display_backend().create_window(
        spec, {[this](const shell::WindowEvent& event) { events_.push_back(event); }, {}});
    ASSERT_TRUE(created) << created.error().debug();
    window_ = std::move(*created);
    ASSERT_TRUE(pump_until([&] { return has_event(Kind::Resized); }));
  }

  bool has_event(Kind kind) const {
    return std::ranges::any_of(events_, [&](const auto& event) { return event.kind == kind; });
  }
  // The window as it is now; nothing once it is gone.
  std::optional<shell::WindowSnapshot> now() const {
    auto snapshot = window_->snapshot();
    if (!snapshot) return std::nullopt;
    return *snapshot;
  }
  bool inner_size_is(std::uint32_t width, std::uint32_t height) const {
    auto window = now();
    return window && window->inner_size == shell::PhysicalSize{width, height};
  }
  // Reads one bool field through a member pointer, as in is(&WindowSnapshot::maximized). It gives
  // false both when the flag is clear and when there is no snapshot, so !is(...) also holds for a
  // destroyed window.
  bool is(bool shell::WindowSnapshot::*flag) const {
    auto window = now();
    return window && *window.*flag;
  }
  shell::gtk::WebviewWindow& carrier() { return backend_test::carrier(*window_); }

  // Shared by all tests in the process, so every generated title is distinct.
  static inline int serial_ = 0;
  std::string title_;
  std::vector<shell::WindowEvent> events_;
  // Declared after events_, so it is destroyed first and the event callback, which writes into
  // events_ through this, never outlives the vector.
  std::unique_ptr<shell::BackendWindow> window_;
};

TEST_F(WindowOpsTest, SizeAndPositionRoundTripWithTheirEvents) {
  open({});
  // The request returns at once and takes effect later, so the test pumps until both the snapshot
  // and a matching event show the new value.
  ASSERT_TRUE(window_->set_inner_size({640, 480}));
  ASSERT_TRUE(pump_until([&] { return inner_size_is(640, 480); }));
  EXPECT_TRUE(pump_until([&] {
    return std::ranges::any_of(events_, [](const auto& event) {
      return event.kind == Kind::Resized && event.size == shell::PhysicalSize{640, 480};
    });
  }));

  ASSERT_TRUE(window_->set_outer_position({120, 90}));
  ASSERT_TRUE(pump_until([&] {
    auto window = now();
    return window && window->outer_position == shell::PhysicalPosition{120, 90};
  }));
  EXPECT_TRUE(pump_until([&] {
    return std::ranges::any_of(events_, [](const auto& event) {
      return event.kind == Kind::Moved && event.position == shell::PhysicalPosition{120, 90};
    });
  }));
  // The frame surrounds the inner area.
  auto window = now();
  ASSERT_TRUE(window);
  // Greater-or-equal on x and width but strictly greater on y and height: side borders may be
  // zero, but the frame must add something above the inner area.
  EXPECT_GE(window->inner_position.x, 120);
  EXPECT_GT(window->inner_position.y, 90);
  EXPECT_GE(window->outer_size.width, 640u);
  EXPECT_GT(window->outer_size.height, 480u);
}

TEST_F(WindowOpsTest, MaximizedAtCreationRestoresToTheGivenInnerSize) {
  shell::WebviewWindowSpec spec;
  spec.inner_size = {1000, 700};
  spec.maximized = true;
  open(spec);
  // More than 1800 by 900 counts as filling the 1920x1080 test screen, with room left for the
  // frame.
  auto fills_screen = [&] {
    auto window = now();
    return window && window->inner_size.width > 1800 && window->inner_size.height > 900;
  };
  ASSERT_TRUE(pump_until([&] { return is(&shell::WindowSnapshot::maximized); }));
  ASSERT_TRUE(pump_until(fills_screen));

  // Restoring must return to the inner size asked for at creation, 1000x700, even though the
  // window was created maximized.
  ASSERT_TRUE(window_->unmaximize());
  EXPECT_TRUE(pump_until([&] { return inner_size_is(1000, 700); }));
  EXPECT_TRUE(pump_until([&] { return !is(&shell::WindowSnapshot::maximized); }));
  ASSERT_TRUE(window_->maximize());
  EXPECT_TRUE(pump_until(fills_screen));
}

TEST_F(WindowOpsTest, RequestedGeometryIsReportedAtOnceWithoutTheStepsOnTheWay) {
  shell::WebviewWindowSpec spec;
  spec.inner_size = {1000, 700};
  spec.maximized = true;
  open(spec);
  ASSERT_TRUE(pump_until([&] {
    auto window = now();
    return window && window->inner_size.width > 1800;
  }));
  // Lets late events from maximizing settle before clearing, so only events caused by the two
  // calls below are counted.
  backend_test::pump_for(std::chrono::milliseconds(200));
  events_.clear();

  // Like a restore of saved state: leaves the maximized state, moves, then resizes.
  ASSERT_TRUE(window_->set_outer_position({200, 100}));
  ASSERT_TRUE(window_->set_inner_size({900, 600}));
  auto reported = [&](Kind kind) {
    std::vector<shell::WindowEvent> found;
    for (const auto& event : events_)
      if (event.kind == kind) found.push_back(event);
    return found;
  };
  // Counted right after the calls, with no pumping: each call must report its event before it
  // returns, exactly once and with the requested value rather than steps such as leaving the
  // maximized state.
  ASSERT_EQ(reported(Kind::Moved).size(), 1u);
  EXPECT_EQ(reported(Kind::Moved)[0].position, (shell::PhysicalPosition{200, 100}));
  ASSERT_EQ(reported(Kind::Resized).size(), 1u);
  EXPECT_EQ(reported(Kind::Resized)[0].size, (shell::PhysicalSize{900, 600}));

  ASSERT_TRUE(pump_until([&] {
    auto window = now();
    return inner_size_is(900, 600) && window &&
           window->outer_position == shell::PhysicalPosition{200, 100};
  }));
  // After the change has been applied, waiting longer must bring no further Moved or Resized
  // events.
  backend_test::pump_for(std::chrono::milliseconds(300));
  EXPECT_EQ(reported(Kind::Moved).size(), 1u);
  EXPECT_EQ(reported(Kind::Resized).size(), 1u);
}

TEST_F(WindowOpsTest, MinimumInnerSizeHolds) {
  shell::WebviewWindowSpec spec;
  spec.inner_size = {800, 600};
  spec.min_inner_size = shell::LogicalSize{500, 400};
  open(spec);
  ASSERT_TRUE(window_->set_inner_size({300, 200}));
  // A fixed wait rather than a condition, since the size should stop at the minimum instead of
  // reaching the request; 500x400 logical is 500x400 physical at scale 1.0.
  backend_test::pump_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(inner_size_is(500, 400));
}

TEST_F(WindowOpsTest, MinimizeAndUnminimize) {
  open({});
  ASSERT_TRUE(carrier().minimize());
  ASSERT_TRUE(pump_until([&] { return is(&shell::WindowSnapshot::minimized); }));
  ASSERT_TRUE(window_->unminimize());
  EXPECT_TRUE(pump_until([&] { return !is(&shell::WindowSnapshot::minimized); }));
}

TEST_F(WindowOpsTest, VisibilityDecorationsAndFullscreen) {
  shell::WebviewWindowSpec spec;
  spec.visible = false;
  spec.title = "hidden-at-start";
  // Created directly, not through open(), because open() waits for a Resized event; no event
  // handler is passed.
  auto created = display_backend().create_window(spec, {});
  ASSERT_TRUE(created);
  window_ = std::move(*created);
  EXPECT_FALSE(is(&shell::WindowSnapshot::visible));
  // Known before the window is shown, for restoring a saved state.
  EXPECT_TRUE(now());
  ASSERT_TRUE(window_->show());
  // Checked without pumping: show and set_decorations appear in the snapshot at once, while
  // fullscreen is waited for.
  EXPECT_TRUE(is(&shell::WindowSnapshot::visible));

  EXPECT_TRUE(is(&shell::WindowSnapshot::decorated));
  ASSERT_TRUE(window_->set_decorations(false));
  EXPECT_FALSE(is(&shell::WindowSnapshot::decorated));

  ASSERT_TRUE(window_->set_fullscreen(true));
  ASSERT_TRUE(pump_until([&] { return is(&shell::WindowSnapshot::fullscreen); }));
  EXPECT_TRUE(pump_until([&] { return inner_size_is(1920, 1080); }));
  ASSERT_TRUE(window_->set_fullscreen(false));
  EXPECT_TRUE(pump_until([&] { return !is(&shell::WindowSnapshot::fullscreen); }));

  ASSERT_TRUE(carrier().hide());
  EXPECT_FALSE(is(&shell::WindowSnapshot::visible));
  // The snapshot must survive hiding; value_or turns a missing one into an empty title, so the
  // check fails instead of dereferencing nothing.
  EXPECT_EQ(now().value_or(shell::WindowSnapshot{}).title, "hidden-at-start");
}

TEST_F(WindowOpsTest, CloseRequestIsReportedAndDestroyEndsTheWindow) {
  open({});
  ASSERT_TRUE(pump_until([&] {
    // Polls a command-line tool's window list until this window's title appears, then asks the
    // window manager to close it by that title.
    return run_tool({"wmctrl", "-l"}).find(title_) != std::string::npos;
  }));
  run_tool({"wmctrl", "-c", title_});
  ASSERT_TRUE(pump_until([&] { return has_event(Kind::CloseRequested); }));
  // The window stays until the shell decides.
  EXPECT_TRUE(is(&shell::WindowSnapshot::visible));
  EXPECT_FALSE(has_event(Kind::Destroyed));

  // Destroy reports Destroyed before it returns; afterwards there is no snapshot, and a second
  // destroy returns false.
  ASSERT_TRUE(carrier().destroy());
  EXPECT_TRUE(has_event(Kind::Destroyed));
  EXPECT_FALSE(now());
  EXPECT_FALSE(carrier().destroy());
}

TEST_F(WindowOpsTest, FocusIsReported) {
  open({});
  ASSERT_TRUE(window_->set_focus());
  EXPECT_TRUE(pump_until([&] { return is(&shell::WindowSnapshot::focused); }));
  EXPECT_TRUE(has_event(Kind::Focused));
}

TEST_F(WindowOpsTest, MonitorsInPhysicalPixels) {
  open({});
  auto monitors = display_backend().monitors();
  // The test display has one 1920x1080 monitor at the origin with scale 1.0, and the window's
  // monitor must be that one.
  ASSERT_EQ(monitors.size(), 1u);
  EXPECT_EQ(monitors[0].size, (shell::PhysicalSize{1920, 1080}));
  EXPECT_EQ(monitors[0].position, (shell::PhysicalPosition{0, 0}));
  EXPECT_EQ(monitors[0].scale_factor, 1.0);
  EXPECT_TRUE(monitors[0].primary);
  auto window = now();
  ASSERT_TRUE(window && window->monitor);
  EXPECT_EQ(window->monitor->size, monitors[0].size);

  // Moves the pointer from outside the process, then polls until cursor_position reports the same
  // physical coordinates.
  run_tool({"xdotool", "mousemove", "300", "200"});
  EXPECT_TRUE(pump_until([&] {
    return display_backend().cursor_position() == shell::PhysicalPosition{300, 200};
  }));
}

}  // namespace

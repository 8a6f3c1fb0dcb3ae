// Runs on a display of 144 DPI, where one logical pixel is 1.5 physical pixels.
#include <gtest/gtest.h>

#include "shell/backend/win32/native_window.h"

namespace shell::win32 {
namespace {

TEST(HighDpiWindow, LogicalSizesAreScaledByTheMonitorsDpi) {
  // What the program's manifest declares.
  ::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  WebviewWindowSpec spec;
  spec.title = "Pellary";
  spec.inner_size = {1000, 600};
  spec.min_inner_size = LogicalSize{960, 600};
  auto window = NativeWindow::create(spec, {});
  ASSERT_TRUE(window) << window.error().debug();
  (*window)->show_as_built();

  EXPECT_EQ((*window)->scale_factor(), 1.5);
  EXPECT_EQ((*window)->inner_size(), (PhysicalSize{1500, 900}));
  // Sizes set from outside are physical already.
  ASSERT_TRUE((*window)->set_inner_size({1600, 1000}));
  EXPECT_EQ((*window)->inner_size(), (PhysicalSize{1600, 1000}));
  // The minimum is logical: 960 x 600 at 1.5.
  ASSERT_TRUE((*window)->set_inner_size({100, 100}));
  EXPECT_EQ((*window)->inner_size(), (PhysicalSize{1440, 900}));

  auto monitor = (*window)->current_monitor();
  ASSERT_TRUE(monitor && *monitor);
  EXPECT_EQ((*monitor)->scale_factor, 1.5);
  EXPECT_EQ((*monitor)->size, (PhysicalSize{1920, 1080}));
}

}  // namespace
}  // namespace shell::win32

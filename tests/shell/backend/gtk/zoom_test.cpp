/*
 * Checks two zoom helpers. zoom_step_for_key maps a GDK key and modifier state to a zoom step.
 * next_zoom_level moves a zoom factor along a fixed ladder of levels, snapping values that lie
 * between levels and stopping at both ends.
 */
#include "shell/backend/gtk/zoom.h"

#include <gdk/gdk.h>
#include <gtest/gtest.h>

namespace {

using shell::gtk::next_zoom_level;
using shell::gtk::zoom_step_for_key;
using shell::gtk::ZoomStep;

TEST(ZoomTest, HotkeysNeedControlAlone) {
  struct KeyCase {
    unsigned key;
    unsigned state;
    std::optional<ZoomStep> step;
  };
  const unsigned ctrl = GDK_CONTROL_MASK;
  // Shift and Num Lock may accompany Control but MOD1 may not, and without Control no key zooms;
  // both plus and equal zoom in.
  const KeyCase cases[] = {
      {GDK_KEY_plus, ctrl | GDK_SHIFT_MASK, ZoomStep::In},
      {GDK_KEY_equal, ctrl, ZoomStep::In},
      {GDK_KEY_KP_Add, ctrl | GDK_MOD2_MASK, ZoomStep::In},  // with Num Lock on
      {GDK_KEY_minus, ctrl, ZoomStep::Out},
      {GDK_KEY_KP_Subtract, ctrl, ZoomStep::Out},
      {GDK_KEY_0, ctrl, ZoomStep::Reset},
      {GDK_KEY_KP_0, ctrl, ZoomStep::Reset},
      {GDK_KEY_plus, 0, std::nullopt},
      {GDK_KEY_plus, ctrl | GDK_MOD1_MASK, std::nullopt},
      {GDK_KEY_a, ctrl, std::nullopt},
  };
  for (const KeyCase& test : cases)
    EXPECT_EQ(zoom_step_for_key(test.key, test.state), test.step) << test.key << " " << test.state;
}

TEST(ZoomTest, LevelsStepAndStopAtTheEnds) {
  EXPECT_DOUBLE_EQ(next_zoom_level(1.0, ZoomStep::In), 1.1);
  EXPECT_DOUBLE_EQ(next_zoom_level(1.0, ZoomStep::Out), 0.9);
  // 1.3 lies between the levels 1.25 and 1.5, so Out goes to the level below and In to the level
  // above, rather than adding a fixed step.
  EXPECT_DOUBLE_EQ(next_zoom_level(1.3, ZoomStep::Out), 1.25);  // off-level values snap
  EXPECT_DOUBLE_EQ(next_zoom_level(1.3, ZoomStep::In), 1.5);
  // 5.0 and 0.25 are the ends of the ladder: stepping past them returns the same value.
  EXPECT_DOUBLE_EQ(next_zoom_level(5.0, ZoomStep::In), 5.0);
  EXPECT_DOUBLE_EQ(next_zoom_level(0.25, ZoomStep::Out), 0.25);
  EXPECT_DOUBLE_EQ(next_zoom_level(3.0, ZoomStep::Reset), 1.0);
  // Three steps in then three out must come back to 1.0 within EXPECT_DOUBLE_EQ's tolerance, so
  // stepping does not drift.
  double level = 1.0;
  for (int i = 0; i < 3; ++i) level = next_zoom_level(level, ZoomStep::In);
  for (int i = 0; i < 3; ++i) level = next_zoom_level(level, ZoomStep::Out);
  EXPECT_DOUBLE_EQ(level, 1.0);
}

}  // namespace

/*
 * Maps Ctrl key presses to zoom steps and moves a zoom factor along a fixed, rising ladder of
 * levels. zoom_step_for_key picks In, Out or Reset from the key and modifiers, and next_zoom_level
 * applies that step to the current factor.
 */
#include "shell/backend/gtk/zoom.h"

#include <gdk/gdk.h>

#include <array>

namespace shell::gtk {

namespace {

// Kept in rising order: the In loop takes the first level above the current one, and the Out loop
// walks the ladder backwards.
constexpr std::array kZoomLevels = {0.25, 0.33, 0.5,  0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                                    1.25, 1.5,  1.75, 2.0,  2.5,  3.0, 4.0, 5.0};
// Lets a factor a little off a level, such as 1.1049, still count as standing on 1.1.
constexpr double kLevelTolerance = 0.005;

}  // namespace

std::optional<ZoomStep> zoom_step_for_key(unsigned key_value, unsigned modifier_state) {
  // Shift may be held for '+' on layouts that put it above '='; Alt or Super means another hotkey.
  const unsigned modifiers = modifier_state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK);
  // Shift is outside the mask, so Ctrl+Shift+plus still zooms, while Ctrl+Alt+plus gives nothing.
  if (modifiers != GDK_CONTROL_MASK) return std::nullopt;
  switch (key_value) {
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add:
      return ZoomStep::In;
    case GDK_KEY_minus:
    case GDK_KEY_underscore:
    case GDK_KEY_KP_Subtract:
      return ZoomStep::Out;
    case GDK_KEY_0:
    case GDK_KEY_KP_0:
    case GDK_KEY_KP_Insert:
      return ZoomStep::Reset;
    default:
      return std::nullopt;
  }
}

double next_zoom_level(double current, ZoomStep step) {
  switch (step) {
    case ZoomStep::Reset:
      return 1.0;
    case ZoomStep::In:
      // From 1.0 the first level above 1.005 is 1.1. From 1.104 the level 1.1 is skipped and the
      // result is 1.25.
      for (double level : kZoomLevels) {
        if (level > current + kLevelTolerance) return level;
      }
      // At 4.995 or above, including factors over 5.0, the result is 5.0.
      return kZoomLevels.back();
    case ZoomStep::Out:
      // From 0.3 the first level below 0.295 is 0.25.
      for (auto it = kZoomLevels.rbegin(); it != kZoomLevels.rend(); ++it) {
        if (*it < current - kLevelTolerance) return *it;
      }
      // At 0.255 or below the result is 0.25.
      return kZoomLevels.front();
  }
  return current;
}

}  // namespace shell::gtk

// The web view's zoom hotkeys: Ctrl with plus, minus or 0, and Ctrl with the mouse wheel.
#pragma once

#include <optional>

namespace shell::gtk {

enum class ZoomStep { In, Out, Reset };

// The step for a key press (GDK key value and modifier state), or nothing for other keys.
std::optional<ZoomStep> zoom_step_for_key(unsigned key_value, unsigned modifier_state);

// The zoom level after `step`, moving along the usual browser levels (25% to 500%).
double next_zoom_level(double current, ZoomStep step);

}  // namespace shell::gtk

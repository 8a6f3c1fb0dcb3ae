// Readable failure messages for saved states.
#pragma once

#include <ostream>

#include "shell/plugins/window_state/saved_state.h"

namespace shell::window_state {

// Googletest finds PrintTo by argument-dependent lookup and uses it for failure messages. Each
// flag is printed only when it differs from a plain, visible, decorated window.
inline void PrintTo(const SavedState& s, std::ostream* out) {
  *out << "{" << s.width << "x" << s.height << " at " << s.x << "," << s.y << " prev " << s.prev_x
       << "," << s.prev_y << (s.maximized ? " maximized" : "") << (s.visible ? "" : " hidden")
       << (s.decorated ? "" : " undecorated") << (s.fullscreen ? " fullscreen" : "") << "}";
}

}  // namespace shell::window_state

// Asks the shell's navigation handler about top-level navigations only.
//
// WebKitGTK's policy decision fires for frames too and does not say which frame navigates. So a
// content filter blocks top-frame web documents outside the trusted origins before any request is
// sent, and the main frame's failed load with the blocker's error asks the handler about the
// blocked address; a yes loads it once without the filter. Addresses of other schemes (mailto:,
// file:, about:, data:, ...) are asked in the policy decision.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "shell/backend/gtk/window_state.h"

namespace shell::gtk {

// Connects the guard's signals and loads the state's address once the filter made of `rules`
// (see top_frame_rules.h) is in place; at once when the window has no navigation handler.
void start_top_frame_guard(WindowState& state, WebKitUserContentFilterStore* store,
                           const std::string& rules);

}  // namespace shell::gtk

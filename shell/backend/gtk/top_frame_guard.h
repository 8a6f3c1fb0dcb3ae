// Asks the shell's navigation handler about top-level navigations only.
//
// WebKitGTK's policy decision fires for frames too and does not say which frame navigates. So a
// content filter blocks every top-frame document outside the trusted origins (mailto:, resource:
// and other schemes included) before any request is sent, and the main frame's failed load with
// the blocker's error asks the handler about the blocked address; a yes loads it once without the
// filter. The web view's own pages (about:, blob:, data:) are asked in the policy decision. A
// blocked load that a frame of another origin started without a user gesture is not asked.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "shell/backend/gtk/window_state.h"

namespace shell::gtk {

// Connects the guard's signals and loads the state's address once the filter made of `rules`
// (see top_frame_rules.h) is in place; at once when the window has no navigation handler.
void start_top_frame_guard(WindowState& state, WebKitUserContentFilterStore* store,
                           const std::string& rules);

// Loads the page the window showed again after its web process ended, once per crash: a page
// that takes the new process down before it has loaded stays empty.
void recover_crashed_page(WindowState& state);

}  // namespace shell::gtk

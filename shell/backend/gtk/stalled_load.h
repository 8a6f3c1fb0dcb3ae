// Gets a window past a first load that WebKitGTK (2.50) leaves hanging.
//
// A page sent with Cross-Origin-Opener-Policy is loaded in a web process of its own: the process
// that asked for it hands the load over and reports it complete while the load stays provisional,
// and WebKit starts a new process that takes it on. Now and then, mostly on a busy machine, that
// new process is never started: no error, no commit, every process idle, and the window stays
// empty for good (a bare WebKitGTK host does the same). Asking for the address again loads it.
#pragma once

#include "shell/backend/gtk/window_state.h"

namespace shell::gtk {

// Watches the window's loads while it shows no page yet; a load handed over that nobody takes
// on within a generous wait is asked for once more.
void watch_for_stalled_load(WindowState& state);

}  // namespace shell::gtk

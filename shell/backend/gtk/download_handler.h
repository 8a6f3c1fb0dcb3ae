// Downloads of a window's web view. One that the window's own origins started (a link the user
// clicked, or the page's own script) is saved in the user's download folder under a new name; one
// that a document of another origin started without a user gesture is cancelled before anything
// is written.
#pragma once

#include "shell/backend/gtk/window_state.h"

namespace shell::gtk {

void connect_downloads(WindowState& state);
void disconnect_downloads(WindowState& state);

}  // namespace shell::gtk

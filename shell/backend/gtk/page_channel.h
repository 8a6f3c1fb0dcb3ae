// The page-to-native message channel of one web view: user messages from the shell's web-process
// module (answered by a reply message), a script message handler with replies where the module is
// not loaded, and the news that the document it talks to was replaced (WindowEvent::Kind::DocumentStarted).
#pragma once

#include "shell/backend/gtk/window_state.h"

namespace shell::gtk {

// Registers the handler on the state's content manager and routes its messages to the shell.
void connect_page_channel(WindowState& state);
void disconnect_page_channel(WindowState& state);

}  // namespace shell::gtk

// One X display per test process: Xvfb with openbox as the window manager, private XDG folders,
// and the GTK backend on that display. Started on first use, stopped when the process ends.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

#include "shell/backend/backend.h"
#include "shell/backend/gtk/webview_window.h"

namespace backend_test {

shell::Backend& display_backend();
// A window of `display_backend()` as the GTK carrier, for what only the carrier offers.
inline shell::gtk::WebviewWindow& carrier(shell::BackendWindow& window) {
  return static_cast<shell::gtk::WebviewWindow&>(window);
}
// The private base folder that $XDG_DATA_HOME, $XDG_CONFIG_HOME and $XDG_CACHE_HOME live in.
const std::filesystem::path& private_home();

// Runs the GLib main loop until `done` holds; false when it still does not after `limit` (a guard
// against hanging, not a speed check).
bool pump_until(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(30));
// Runs the loop for a while, for events that may or may not come.
void pump_for(std::chrono::milliseconds duration);

// Runs a program to completion and returns its standard output (for wmctrl and xdotool).
std::string run_tool(const std::vector<std::string>& arguments);

}  // namespace backend_test

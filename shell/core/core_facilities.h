// The shell's own facilities, in the order the shell adds them.
#pragma once

#include <memory>
#include <vector>

#include "shell/runtime/facility.h"

namespace shell {

// "path", "event", "window", "webview", "app", "resources", "image", "menu" (no tray), then the
// internal channel facility.
std::vector<std::unique_ptr<Facility>> make_core_facilities();

std::unique_ptr<Facility> make_path_facility();
std::unique_ptr<Facility> make_event_facility();
std::unique_ptr<Facility> make_window_facility();
std::unique_ptr<Facility> make_webview_facility();
std::unique_ptr<Facility> make_app_facility();
std::unique_ptr<Facility> make_channel_facility();

}  // namespace shell

// The system's monitors in physical pixels, with their scale factors.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "shell/backend/backend.h"

namespace shell::win32 {

// The monitor's effective DPI divided by 96.
double monitor_scale_factor(HMONITOR monitor);
std::optional<Monitor> describe_monitor(HMONITOR monitor);
std::vector<Monitor> all_monitors();

}  // namespace shell::win32

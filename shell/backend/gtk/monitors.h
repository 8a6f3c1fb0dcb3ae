// The display's monitors in physical pixels (GDK's logical geometry times the scale factor).
#pragma once

#include <gdk/gdk.h>

#include <optional>
#include <vector>

#include "shell/backend/backend.h"

namespace shell::gtk {

Monitor describe_monitor(GdkDisplay* display, GdkMonitor* monitor);
std::vector<Monitor> list_monitors(GdkDisplay* display);
// The primary monitor, or the first one when the display names none.
std::optional<PhysicalPosition> pointer_position(GdkDisplay* display);

}  // namespace shell::gtk

/*
 * Describes GDK monitors and the pointer in physical pixels, multiplying GDK's logical coordinates
 * by a monitor's integer scale factor. list_monitors builds one entry per monitor through
 * describe_monitor and marks the primary; pointer_position scales by the monitor under the
 * pointer.
 */
#include "shell/backend/gtk/monitors.h"

#include <string>

namespace shell::gtk {

namespace {

// The monitor's place in the display's list, or -1 when it is not there; only used to name a
// monitor that reports no model.
int monitor_index(GdkDisplay* display, GdkMonitor* monitor) {
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    if (gdk_display_get_monitor(display, i) == monitor) return i;
  }
  return -1;
}

}  // namespace

Monitor describe_monitor(GdkDisplay* display, GdkMonitor* monitor) {
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  Monitor described;
  described.name = model && *model ? std::string(model)
                                   : "monitor " + std::to_string(monitor_index(display, monitor));
  // A monitor at logical x 1280 with scale 2 starts at physical x 2560, and a logical width of
  // 1280 becomes 2560.
  described.position = {area.x * scale, area.y * scale};
  described.size = {static_cast<std::uint32_t>(area.width * scale),
                    static_cast<std::uint32_t>(area.height * scale)};
  described.scale_factor = scale;
  return described;
}

std::vector<Monitor> list_monitors(GdkDisplay* display) {
  std::vector<Monitor> monitors;
  if (!display) return monitors;
  // X servers without RandR name no primary monitor; the first one stands in for it.
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  const int count = gdk_display_get_n_monitors(display);
  if (!primary && count > 0) primary = gdk_display_get_monitor(display, 0);
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    monitors.push_back(describe_monitor(display, monitor));
    // A pointer comparison, so the entry matching GDK's primary, or the first monitor standing in
    // for it, is the one marked.
    monitors.back().primary = monitor == primary;
  }
  return monitors;
}

std::optional<PhysicalPosition> pointer_position(GdkDisplay* display) {
  if (!display) return std::nullopt;
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return std::nullopt;
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y);
  // With no monitor at the point the position stays unscaled.
  const int scale = monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
  return PhysicalPosition{x * scale, y * scale};
}

}  // namespace shell::gtk

/*
 * Lists the system's monitors and describes each as a Monitor with its device name, its rectangle
 * in physical pixels, whether it is the primary one and its scale factor. all_monitors enumerates
 * through collect_monitor, which runs describe_monitor on each handle the system reports;
 * describe_monitor asks monitor_scale_factor, which prefers the monitor's own effective DPI and
 * otherwise uses the screen's.
 */
#include "shell/backend/win32/monitors.h"

#include <shellscalingapi.h>

#include "shell/platform/win32_handles.h"
#include "shell/web/utf.h"

namespace shell::win32 {

namespace {

// The DPI at which the scale factor is 1.0: 144 DPI gives 1.5.
constexpr double standard_dpi = 96.0;

// Runs once per monitor; `data` carries the vector's address from all_monitors. Returning TRUE
// keeps the enumeration going, so a monitor that cannot be described is skipped and the rest are
// still listed.
BOOL CALLBACK collect_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  auto* monitors = reinterpret_cast<std::vector<Monitor>*>(data);
  if (auto described = describe_monitor(monitor)) monitors->push_back(std::move(*described));
  return TRUE;
}

}  // namespace

double monitor_scale_factor(HMONITOR monitor) {
  UINT dpi_x = 0;
  UINT dpi_y = 0;
  // Only the horizontal DPI is used; a success that reports 0 falls through rather than giving a
  // scale of 0.
  if (SUCCEEDED(::GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y)) && dpi_x > 0) {
    return dpi_x / standard_dpi;
  }
  // Older systems: the screen's DPI, the same for every monitor.
  const OwnedScreenDc screen(::GetDC(nullptr));
  const int dpi = screen ? ::GetDeviceCaps(screen.get(), LOGPIXELSX) : 0;
  // With no screen context or no DPI, the scale is 1.0.
  return dpi > 0 ? dpi / standard_dpi : 1.0;
}

std::optional<Monitor> describe_monitor(HMONITOR monitor) {
  MONITORINFOEXW info{};
  info.cbSize = sizeof(info);
  // A null handle is refused before any call.
  if (monitor == nullptr || !::GetMonitorInfoW(monitor, &info)) return std::nullopt;
  Monitor result;
  result.name = web::utf8_from_wide(info.szDevice);
  result.position = {info.rcMonitor.left, info.rcMonitor.top};
  result.size = {static_cast<std::uint32_t>(info.rcMonitor.right - info.rcMonitor.left),
                 static_cast<std::uint32_t>(info.rcMonitor.bottom - info.rcMonitor.top)};
  result.scale_factor = monitor_scale_factor(monitor);
  result.primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
  return result;
}

std::vector<Monitor> all_monitors() {
  std::vector<Monitor> monitors;
  ::EnumDisplayMonitors(nullptr, nullptr, &collect_monitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

}  // namespace shell::win32

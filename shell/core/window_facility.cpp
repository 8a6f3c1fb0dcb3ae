/*
 * Builds the "window" facility, which answers page queries about windows and monitors and can
 * toggle maximisation. Most window reads go through reading: it finds the target window with
 * target_window, takes one backend snapshot and converts the chosen field to JSON. Properties the
 * shell never changes are answered by fixed, but only after the window is found, and mobile
 * commands always fail. The monitor and cursor commands query the backend directly, with no target
 * window.
 */
#include <functional>

#include "shell/core/args.h"
#include "shell/core/command_facility.h"
#include "shell/core/core_facilities.h"
#include "shell/core/geometry_json.h"
#include "shell/core/window_target.h"

namespace shell {
namespace {

// A reading command answered from a snapshot of the target window.
template <class Read>
CommandHandler reading(Read read) {
  // Each call takes a fresh snapshot, so the answer reflects the window at call time. read returns
  // a reference into that snapshot, and it is used while now is still alive.
  return [read](const AppHandle& app, const Invocation& call) -> CommandResult {
    auto window = target_window(app, call);
    if (!window) return std::unexpected(window.error());
    auto now = (*window)->native().snapshot();
    if (!now) return std::unexpected(now.error());
    const auto& value = read(*now);
    // Fields with a to_json overload use it: sizes, positions and the optional monitor. Text,
    // numbers and booleans convert through nlohmann::json directly.
    if constexpr (requires { to_json(value); })
      return to_json(value);
    else
      return nlohmann::json(value);
  };
}

// A window property this shell never changes: the answer is fixed once the window exists.
CommandHandler fixed(nlohmann::json answer) {
  // The window lookup still runs, so a wrong label fails the same way as it does for a real read.
  return [answer](const AppHandle& app, const Invocation& call) -> CommandResult {
    auto window = target_window(app, call);
    if (!window) return std::unexpected(window.error());
    return answer;
  };
}

// The command name is used only in the error text; the handler fails on every call.
CommandHandler mobile_only(std::string command) {
  return [command](const AppHandle&, const Invocation&) -> CommandResult {
    return std::unexpected(Error(command + " is only available on mobile platforms"));
  };
}

// The bounds are half-open: a point on a monitor's left or top edge belongs to it, but one on its
// right or bottom edge does not. Example: at x 0 with width 1920, x 1919.5 is inside and 1920 is
// not. The far edges are computed in double.
bool contains(const Monitor& monitor, double x, double y) {
  return x >= monitor.position.x && y >= monitor.position.y &&
         x < static_cast<double>(monitor.position.x) + monitor.size.width &&
         y < static_cast<double>(monitor.position.y) + monitor.size.height;
}

}  // namespace

std::unique_ptr<Facility> make_window_facility() {
  CommandHandlers handlers;
  // Not target-based: returns the labels as the app reports them.
  handlers["get_all_windows"] = [](const AppHandle& app, const Invocation&) -> CommandResult {
    return app.window_labels();
  };
  // Each read lambda returns a reference into the snapshot, so the field is not copied before
  // conversion.
  handlers["title"] = reading([](const WindowSnapshot& w) -> const auto& { return w.title; });
  handlers["inner_size"] =
      reading([](const WindowSnapshot& w) -> const auto& { return w.inner_size; });
  handlers["outer_size"] =
      reading([](const WindowSnapshot& w) -> const auto& { return w.outer_size; });
  handlers["inner_position"] =
      reading([](const WindowSnapshot& w) -> const auto& { return w.inner_position; });
  handlers["outer_position"] =
      reading([](const WindowSnapshot& w) -> const auto& { return w.outer_position; });
  handlers["scale_factor"] =
      reading([](const WindowSnapshot& w) -> const auto& { return w.scale_factor; });
  handlers["is_maximized"] =
      reading([](const WindowSnapshot& w) -> const auto& { return w.maximized; });
  handlers["is_minimized"] =
      reading([](const WindowSnapshot& w) -> const auto& { return w.minimized; });
  handlers["is_visible"] =
      reading([](const WindowSnapshot& w) -> const auto& { return w.visible; });
  handlers["is_decorated"] =
      reading([](const WindowSnapshot& w) -> const auto& { return w.decorated; });
  handlers["is_fullscreen"] =
      reading([](const WindowSnapshot& w) -> const auto& { return w.fullscreen; });
  handlers["is_focused"] =
      reading([](const WindowSnapshot& w) -> const auto& { return w.focused; });
  handlers["is_resizable"] =
      reading([](const WindowSnapshot& w) -> const auto& { return w.resizable; });
  handlers["is_always_on_top"] =
      reading([](const WindowSnapshot& w) -> const auto& { return w.always_on_top; });
  // The snapshot's monitor is optional, so a window with no known monitor answers null.
  handlers["current_monitor"] =
      reading([](const WindowSnapshot& w) -> const auto& { return w.monitor; });
  // The shell never disables a window or its caption buttons.
  handlers["is_closable"] = fixed(true);
  handlers["is_maximizable"] = fixed(true);
  handlers["is_minimizable"] = fixed(true);
  handlers["is_enabled"] = fixed(true);
  // No theme is forced on windows: they follow the system.
  handlers["theme"] = fixed(nlohmann::json());
  handlers["activity_name"] = mobile_only("activity_name");
  handlers["scene_identifier"] = mobile_only("scene_identifier");

  // Answers the first monitor flagged primary, or null when none is; the backend list is read on
  // every call.
  handlers["primary_monitor"] = [](const AppHandle& app, const Invocation&) -> CommandResult {
    for (const Monitor& monitor : app.backend().monitors())
      if (monitor.primary) return to_json(monitor);
    return nlohmann::json();
  };
  handlers["available_monitors"] = [](const AppHandle& app, const Invocation&) -> CommandResult {
    nlohmann::json monitors = nlohmann::json::array();
    // Keeps the backend's order; no monitors gives an empty array, not null.
    for (const Monitor& monitor : app.backend().monitors()) monitors.push_back(to_json(monitor));
    return monitors;
  };
  handlers["monitor_from_point"] = [](const AppHandle& app,
                                      const Invocation& call) -> CommandResult {
    auto x = number_arg(call.args, "x");
    if (!x) return std::unexpected(x.error());
    auto y = number_arg(call.args, "y");
    if (!y) return std::unexpected(y.error());
    // The first monitor containing the point wins, so overlapping monitors are settled by list
    // order. A point outside all of them gives null.
    for (const Monitor& monitor : app.backend().monitors())
      if (contains(monitor, *x, *y)) return to_json(monitor);
    return nlohmann::json();
  };
  handlers["cursor_position"] = [](const AppHandle& app, const Invocation&) -> CommandResult {
    auto position = app.backend().cursor_position();
    // An unknown cursor position is an error rather than null, unlike the monitor queries.
    if (!position) return std::unexpected(Error("the cursor position is not available"));
    return to_json(*position);
  };
  // Sent by the page API on a double click in a drag region.
  handlers["internal_toggle_maximize"] = [](const AppHandle& app,
                                            const Invocation& call) -> CommandResult {
    auto window = target_window(app, call);
    if (!window) return std::unexpected(window.error());
    BackendWindow& native = (*window)->native();
    auto now = native.snapshot();
    if (!now) return std::unexpected(now.error());
    // A window that cannot be resized ignores the toggle and still reports success.
    if (!now->resizable) return nlohmann::json();
    // Does the opposite of the snapshot's state: a maximized window is restored and any other is
    // maximized. A backend failure becomes the command's error.
    auto toggled = now->maximized ? native.unmaximize() : native.maximize();
    if (!toggled) return std::unexpected(toggled.error());
    return nlohmann::json();
  };
  return std::make_unique<CommandFacility>("window", std::move(handlers));
}

}  // namespace shell

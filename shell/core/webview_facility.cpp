#include "shell/core/command_facility.h"
#include "shell/core/core_facilities.h"
#include "shell/core/geometry_json.h"
#include "shell/core/window_target.h"

namespace shell {

// Every window holds one web view that fills it and shares its label.
std::unique_ptr<Facility> make_webview_facility() {
  CommandHandlers handlers;
  handlers["get_all_webviews"] = [](const AppHandle& app, const Invocation&) -> CommandResult {
    nlohmann::json webviews = nlohmann::json::array();
    for (const std::string& label : app.window_labels())
      webviews.push_back({{"label", label}, {"windowLabel", label}});
    return webviews;
  };
  handlers["webview_position"] = [](const AppHandle& app, const Invocation& call) -> CommandResult {
    auto window = target_window(app, call);
    if (!window) return std::unexpected(window.error());
    return to_json(PhysicalPosition{0, 0});
  };
  handlers["webview_size"] = [](const AppHandle& app, const Invocation& call) -> CommandResult {
    auto window = target_window(app, call);
    if (!window) return std::unexpected(window.error());
    auto now = (*window)->native().snapshot();
    if (!now) return std::unexpected(now.error());
    return to_json(now->inner_size);
  };
  // Release builds of this shell carry no developer tools; the toggle changes nothing.
  handlers["internal_toggle_devtools"] = [](const AppHandle&, const Invocation&) -> CommandResult {
    return nlohmann::json();
  };
  return std::make_unique<CommandFacility>("webview", std::move(handlers));
}

}  // namespace shell

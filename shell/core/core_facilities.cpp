#include "shell/core/core_facilities.h"

#include "shell/core/command_facility.h"

namespace shell {

std::vector<std::unique_ptr<Facility>> make_core_facilities() {
  std::vector<std::unique_ptr<Facility>> facilities;
  facilities.push_back(make_path_facility());
  facilities.push_back(make_event_facility());
  facilities.push_back(make_window_facility());
  facilities.push_back(make_webview_facility());
  facilities.push_back(make_app_facility());
  // Present so that their granted commands are answered as unhandled rather than as a missing
  // facility; this shell has no resources, images or menus for pages to manage.
  facilities.push_back(std::make_unique<CommandFacility>("resources", CommandHandlers{}));
  facilities.push_back(std::make_unique<CommandFacility>("image", CommandHandlers{}));
  facilities.push_back(std::make_unique<CommandFacility>("menu", CommandHandlers{}));
  facilities.push_back(make_channel_facility());
  return facilities;
}

}  // namespace shell

#include "shell/bridge/command_bridge.h"
#include "shell/core/command_facility.h"
#include "shell/core/core_facilities.h"

namespace shell {

std::unique_ptr<Facility> make_channel_facility() {
  CommandHandlers handlers;
  // No native command of this shell streams data to pages, so there is never any to fetch.
  handlers["fetch_channel_data"] = [](const AppHandle&, const Invocation&) -> CommandResult {
    return std::unexpected(Error("no channel data"));
  };
  return std::make_unique<CommandFacility>(std::string(kChannelFacilityName), std::move(handlers));
}

}  // namespace shell

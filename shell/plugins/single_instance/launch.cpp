#include "shell/plugins/single_instance/launch.h"

#include <cstdlib>

#include "shell/platform/process.h"

namespace shell::single_instance {

std::string encode_this_launch() {
  return encode_handover(current_directory().value_or(std::string()), process_arguments());
}

std::expected<std::unique_ptr<RunningInstance>, Error> become_running_instance_or_hand_over(
    const InstanceNames& names, PostToMain post, HandoverHandler handler) {
  auto claim = claim_instance(names, std::move(post), std::move(handler));
  if (!claim) return std::unexpected(claim.error());
  if (claim->role == Role::Later) {
    hand_over(names, encode_this_launch());
    // std::exit, not _Exit: exit handlers and the C streams still get to clean up, while nothing
    // of the half-built application is unwound (its set-up is still on the stack).
    std::exit(LATER_LAUNCH_EXIT_CODE);
  }
  return std::move(claim->instance);
}

}  // namespace shell::single_instance

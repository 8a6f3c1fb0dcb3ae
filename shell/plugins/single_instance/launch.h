// What every launch does first: become the running instance, or hand over and end.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "shell/platform/error.h"
#include "shell/plugins/single_instance/carrier.h"

namespace shell::single_instance {

// This launch's working directory (empty when it cannot be read) and arguments, as hand-over
// data.
std::string encode_this_launch();

// Makes this process the running instance, or hands this launch over to the running instance and
// ends the process with LATER_LAUNCH_EXIT_CODE.
std::expected<std::unique_ptr<RunningInstance>, Error> become_running_instance_or_hand_over(
    const InstanceNames& names, PostToMain post, HandoverHandler handler);

}  // namespace shell::single_instance

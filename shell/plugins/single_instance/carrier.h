// The platform's part of the single-instance rule: who runs first, how the running instance
// listens, and how a later launch reaches it. Linux: a file lock and a Unix socket; Windows: a
// named mutex and a message window.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string_view>

#include "shell/platform/error.h"
#include "shell/plugins/single_instance/handover.h"

namespace shell::single_instance {

// Runs a task on the main thread from the event loop; safe to call from any thread.
using PostToMain = std::function<void(std::function<void()>)>;
// Runs on the main thread once per hand-over from a later launch.
using HandoverHandler = std::function<void(Handover)>;

// The running instance's hold on its names and its listener; both end when it is destroyed.
class RunningInstance {
 public:
  virtual ~RunningInstance() = default;
};

enum class Role { First, Later };

struct Claim {
  Role role = Role::First;
  // First launch: the listener; empty when the names could not be claimed safely (the launch
  // then runs on its own, reachable by no later launch).
  std::unique_ptr<RunningInstance> instance;
};

// Claims the instance names, or finds that another process holds them (Role::Later). An error
// means the names were claimed but the listener could not be set up.
std::expected<Claim, Error> claim_instance(const InstanceNames& names, PostToMain post,
                                           HandoverHandler handler);

// How a later launch's hand-over went; the launch ends the same way in every case.
enum class HandoverOutcome { NotFound, Answered, NoAnswer };

// Looks for the running instance LOOKUP_ATTEMPTS times, LOOKUP_INTERVAL apart, and sends `data`
// as a HANDOVER_MESSAGE, waiting up to SEND_TIMEOUT for the answer.
HandoverOutcome hand_over(const InstanceNames& names, std::string_view data);

}  // namespace shell::single_instance

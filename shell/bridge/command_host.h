// What the command bridge needs from the application it serves, and nothing more: the run's
// invoke key, the count of dropped calls, the access check, the page each window has committed,
// and a way to run an admitted command. The application runtime provides it; the bridge sees
// nothing else of the application's state.
#pragma once

#include <expected>
#include <memory>
#include <string_view>

#include "shell/acl/capability_registry.h"
#include "shell/backend/backend.h"
#include "shell/bridge/committed_page.h"
#include "shell/bridge/dropped_calls.h"
#include "shell/bridge/invocation.h"

namespace shell {

// Why an admitted command found nothing to run it.
enum class Unrouted {
  NoFacility,  // no facility is registered under the command's facility name
  NoCommand,   // the facility does not handle the command
};

class CommandHost {
 public:
  virtual ~CommandHost() = default;

  // This run's secret; only the shell's own page script knows it.
  virtual std::string_view invoke_key() const = 0;
  // Where page messages without the right key are counted.
  virtual DroppedCalls& dropped_calls() = 0;
  virtual const CapabilityRegistry& capabilities() const = 0;
  // The page that the message's window has committed, or none when the window is gone.
  virtual std::shared_ptr<const CommittedPage> committed_page(const PageMessage& message) = 0;
  // Runs an admitted command on the facility registered as `facility`. A facility's exception
  // passes through.
  virtual std::expected<CommandResult, Unrouted> run(std::string_view facility,
                                                     const Invocation& call) = 0;
};

}  // namespace shell

/*
 * Answers the command bridge from the shared application state: the invoke key, the dropped-call
 * record, the capabilities, a window's committed page, and routing a call to a facility by name.
 */
#include "shell/runtime/app_command_host.h"

#include "shell/runtime/app_state.h"

namespace shell {

std::string_view AppCommandHost::invoke_key() const {
  return app_.state().invoke_key;
}

DroppedCalls& AppCommandHost::dropped_calls() {
  return app_.state().dropped_calls;
}

const CapabilityRegistry& AppCommandHost::capabilities() const {
  return app_.capabilities();
}

std::shared_ptr<const CommittedPage> AppCommandHost::committed_page(const PageMessage& message) {
  const Window* window = app_.window(message.window_label);
  // A message from a window that no longer exists gets nullptr.
  return window != nullptr ? window->page() : nullptr;
}

std::expected<CommandResult, Unrouted> AppCommandHost::run(std::string_view facility,
                                                           const Invocation& call) {
  Facility* found = app_.facility(facility);
  if (found == nullptr) return std::unexpected(Unrouted::NoFacility);
  std::optional<CommandResult> result = found->invoke(app_, call);
  // A facility that returns nullopt does not know the command, which is told apart from an unknown
  // facility.
  if (!result) return std::unexpected(Unrouted::NoCommand);
  return std::move(*result);
}

}  // namespace shell

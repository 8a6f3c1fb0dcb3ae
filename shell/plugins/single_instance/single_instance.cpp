/*
 * Wires the hand-over into the shell. setup claims the instance under the configured identifier,
 * keeps the running instance for the facility's lifetime, and routes each hand-over to the
 * program's callback.
 */
#include "shell/plugins/single_instance/single_instance.h"

#include "shell/plugins/single_instance/launch.h"
#include "shell/runtime/context.h"

namespace shell {

SingleInstanceFacility::SingleInstanceFacility(SecondInstanceCallback callback)
    : callback_(std::move(callback)) {}

SingleInstanceFacility::~SingleInstanceFacility() = default;

std::expected<void, Error> SingleInstanceFacility::setup(const AppHandle& app,
                                                         const nlohmann::json& /*config*/) {
  Backend* backend = &app.backend();
  // Hand-overs that arrive on the listener thread run on the main thread through the backend's
  // queue.
  auto post = [backend](std::function<void()> task) { backend->post(std::move(task)); };
  auto handler = [app, callback = callback_](single_instance::Handover handover) {
    if (callback)
      callback(app, std::move(handover.arguments), std::move(handover.working_directory));
  };
  auto running = single_instance::become_running_instance_or_hand_over(
      single_instance::instance_names(app.context().config.identifier), std::move(post),
      std::move(handler));
  if (!running) return std::unexpected(running.error());
  running_ = std::move(*running);
  return {};
}

}  // namespace shell

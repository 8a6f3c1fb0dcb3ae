// The running application as the command bridge sees it.
#pragma once

#include <utility>

#include "shell/bridge/command_host.h"
#include "shell/runtime/app_handle.h"

namespace shell {

// Holds only an AppHandle, so create_window's page-message closure builds a fresh one for each
// message, and it refers to the same application as every other handle.
class AppCommandHost final : public CommandHost {
 public:
  explicit AppCommandHost(AppHandle app) : app_(std::move(app)) {}

  std::string_view invoke_key() const override;
  DroppedCalls& dropped_calls() override;
  const CapabilityRegistry& capabilities() const override;
  std::shared_ptr<const CommittedPage> committed_page(const PageMessage& message) override;
  std::expected<CommandResult, Unrouted> run(std::string_view facility,
                                             const Invocation& call) override;

 private:
  AppHandle app_;
};

}  // namespace shell

// A facility: a named part of the shell (a core facility such as "window", or a plugin such as
// "opener") with an optional set-up step, page commands, page scripts and hooks.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/backend/backend.h"
#include "shell/bridge/invocation.h"
#include "shell/platform/error.h"

namespace shell {

class AppHandle;
class Window;
struct RunEvent;

class Facility {
 public:
  virtual ~Facility() = default;

  // The registered name ("window", "opener", "single-instance", ...).
  virtual std::string_view name() const = 0;

  // Runs once while the shell is built, in store order, with the facility's entry of the plugin
  // configuration map (JSON null when there is none). An error ends the build.
  virtual std::expected<void, Error> setup(const AppHandle& /*app*/,
                                           const nlohmann::json& /*config*/) {
    return {};
  }

  // Scripts added to every web view's initialization scripts (top frame, document start).
  virtual std::vector<std::string> page_scripts() const { return {}; }

  // Runs a page command; nothing when this facility does not handle `call.command`.
  virtual std::optional<CommandResult> invoke(const AppHandle& /*app*/,
                                              const Invocation& /*call*/) {
    return std::nullopt;
  }

  // Right after the shell has created a window.
  virtual void on_window_created(const AppHandle& /*app*/, Window& /*window*/) {}
  // Every event of every window, before the shell acts on it.
  virtual void on_window_event(const AppHandle& /*app*/, Window& /*window*/,
                               const WindowEvent& /*event*/) {}
  // When the event loop has started (before the setup hook) and when it has ended.
  virtual void on_run_event(const AppHandle& /*app*/, const RunEvent& /*event*/) {}
  // When the event loop has ended normally, before the process exits.
  virtual void on_exit(const AppHandle& /*app*/) {}
};

}  // namespace shell

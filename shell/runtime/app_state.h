// What one running application holds. Owned by `App`; every `AppHandle` shares it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/acl/capability_registry.h"
#include "shell/backend/backend.h"
#include "shell/bridge/dropped_calls.h"
#include "shell/platform/main_thread_checker.h"
#include "shell/runtime/app_handle.h"
#include "shell/runtime/context.h"
#include "shell/runtime/events.h"
#include "shell/runtime/facility.h"

namespace shell {

using SetupHook = std::function<std::expected<void, Error>(const AppHandle&)>;

// Main-thread-only: the backend calls into it from its event loop, and another thread reaches the
// application only by posting a task to that loop.
struct AppState {
  AppState(AppContext app_context, std::unique_ptr<Backend> platform);
  ~AppState();

  std::unique_ptr<Backend> backend;
  AppContext context;
  std::unique_ptr<CapabilityRegistry> registry;
  MainThreadChecker main_thread{"the application's state"};
  // Core facilities, the internal channel facility, then the program's, in set-up order.
  std::vector<std::unique_ptr<Facility>> facilities;

  std::vector<std::unique_ptr<Window>> windows;  // in creation order
  // Windows taken out of the application whose native windows go on the loop's next turn.
  std::vector<std::unique_ptr<Window>> closed_windows;
  PageEvents events;
  std::string invoke_key;      // secret of this run; only the shell's own page script knows it
  DroppedCalls dropped_calls;  // page messages without the right key
  SetupHook setup;

  // Drops windows and facilities (which may hold handles to this state) before the backend.
  void tear_down();
};

}  // namespace shell

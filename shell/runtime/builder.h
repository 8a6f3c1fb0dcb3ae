// Assembles an application: facilities, the setup hook, then `build` with the application
// context.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "shell/backend/backend.h"
#include "shell/platform/error.h"
#include "shell/runtime/app.h"
#include "shell/runtime/app_state.h"
#include "shell/runtime/context.h"
#include "shell/runtime/facility.h"

namespace shell {

class Builder {
 public:
  // The defaults: no facility of the program's own, a setup hook that does nothing.
  Builder() = default;

  // Adds a facility under its registered name. A facility already stored under that name is
  // removed, and the new one goes to the end.
  Builder& add_facility(std::unique_ptr<Facility> facility);
  // Replaces the setup hook, which the shell calls once when its event loop has started.
  Builder& setup(SetupHook hook);

  // Registered names of the stored facilities, in set-up order.
  std::vector<std::string> facility_names() const;

  // Builds on the given backend (the program hands in the platform's, tests one of their own):
  // the event loop and window runtime it brings, then the core facilities, the internal channel
  // facility, then the stored facilities' set-up steps in store order. The first error ends the
  // build.
  std::expected<App, Error> build(AppContext context, std::unique_ptr<Backend> backend);

 private:
  std::vector<std::unique_ptr<Facility>> facilities_;
  SetupHook setup_;
};

}  // namespace shell

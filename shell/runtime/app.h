// A built application: runs the event loop and, when it ends, the process.
#pragma once

#include <functional>
#include <memory>

#include "shell/runtime/app_handle.h"

namespace shell {

struct AppState;

struct RunEvent {
  enum class Kind {
    Ready,  // the loop has started; the setup hook runs right after this
    Exit,   // the loop has ended normally; the exit hooks run right after this
  };
  Kind kind;
  int exit_code = 0;  // Exit
};

using RunEventHandler = std::function<void(const AppHandle&, const RunEvent&)>;

class App {
 public:
  explicit App(std::shared_ptr<AppState> state);
  App(App&&) noexcept = default;
  App& operator=(App&&) noexcept = default;
  ~App();

  AppHandle handle() const;

  // Runs the event loop on this thread. At its start: the windows the configuration declares,
  // then the setup hook (an error there is fatal). At its normal end: the facilities' exit hooks,
  // then the process ends with the loop's exit code.
  [[noreturn]] void run(RunEventHandler handler);
  // As `run`, but returns the loop's exit code instead of ending the process.
  int run_return(RunEventHandler handler);

 private:
  std::shared_ptr<AppState> state_;
};

}  // namespace shell

/*
 * Starts the program: registers the single-instance, deep-link, opener and window-state facilities
 * and the setup hook on a builder. It then builds the application context on a worker thread with
 * a large stack, creates the platform backend, builds the app and runs its event loop. Any failure
 * along the way ends the process through fail_fast, with a message naming the step.
 */
#include "src/lib/run_app.h"

#include <memory>
#include <optional>
#include <utility>

#include "config/app_context.h"
#include "shell/backend/backend.h"
#include "shell/platform/fatal.h"
#include "shell/plugins/deep_link/deep_link.h"
#include "shell/plugins/opener/opener.h"
#include "shell/plugins/single_instance/single_instance.h"
#include "shell/plugins/window_state/window_state.h"
#include "shell/runtime/builder.h"
#include "src/lib/app_setup.h"
#include "src/lib/on_second_instance.h"
#include "src/lib/stack_thread.h"

namespace app {
namespace {

// The context is deep to build (generated tables); the main thread's stack is not ours to size.
constexpr std::size_t CONTEXT_THREAD_STACK = 8u << 20;

// The worker writes into `context`, which the lambda captures by reference, so the thread is
// joined before the value is read.
shell::AppContext build_context_on_worker_thread() {
  std::optional<shell::AppContext> context;
  auto worker = StackThread::start(ThreadOptions{"build-context", CONTEXT_THREAD_STACK},
                                   [&context, assets = shell::AssetStore()]() mutable {
                                     context.emplace(config::build_app_context(std::move(assets)));
                                   });
  if (!worker) {
    shell::fail_fast("unable to create thread with 8MiB stack: " + worker.error().debug());
  }
  worker->join();
  return std::move(*context);
}

}  // namespace

void program_main() {
  run_app();
}

void run_app() {
  shell::Builder builder;
  // A later launch's arguments reach on_second_instance through this facility.
  builder.add_facility(std::make_unique<shell::SingleInstanceFacility>(on_second_instance));
  builder.add_facility(shell::deep_link::make_facility());
  builder.add_facility(shell::opener::make_facility());
  // Every state flag, every window tracked and restored, labels used as keys unchanged.
  builder.add_facility(shell::window_state::make_facility({.flags = shell::window_state::ALL,
                                                           .file_name = ".window-state.json",
                                                           .untracked_windows = {},
                                                           .not_restored_windows = {}}));
  // app_setup runs once the event loop has started, so the window is created there and not here.
  builder.setup(app_setup);

  shell::AppContext context = build_context_on_worker_thread();
  // The backend is keyed by the context's identifier, which is read before the context is moved
  // into build.
  auto backend = shell::make_platform_backend(shell::BackendSettings{context.config.identifier});
  if (!backend) {
    shell::fail_fast("Pellary could not start: failed to create the event loop: " +
                     backend.error().debug());
  }
  auto built = std::move(builder).build(std::move(context), std::move(*backend));
  if (!built) shell::fail_fast("Pellary could not start: " + built.error().debug());
  // The event callback ignores every run event; run hands the main thread to the event loop.
  built->run([](const shell::AppHandle&, const shell::RunEvent&) {});
}

}  // namespace app

/*
 * Runs an application's event loop and tears its state down. Inside the loop, Ready is announced,
 * the configured windows are created, and the setup hook runs; a bad window address, a failed
 * window or a setup error ends the process through fail_fast. When the loop returns, Exit is
 * announced and each facility's on_exit runs. Only then does tear_down drop windows and
 * facilities.
 */
#include "shell/runtime/app.h"

#include <cstdlib>
#include <utility>

#include "shell/platform/fatal.h"
#include "shell/runtime/app_state.h"

namespace shell {

AppState::AppState(AppContext app_context, std::unique_ptr<Backend> platform)
    : backend(std::move(platform)), context(std::move(app_context)) {}

// tear_down can run several times (from run_return, from App's destructor and from here); after
// the first run the vectors are empty and it drops nothing more.
AppState::~AppState() {
  tear_down();
}

void AppState::tear_down() {
  main_thread.check();
  // Windows hold closures with handles to this state, and facilities may hold handles too: drop
  // them first so nothing refers back into a half-destroyed state.
  std::vector<std::unique_ptr<Window>> closing = std::move(windows);
  // A moved-from vector is only valid, not guaranteed empty, so it is cleared explicitly.
  windows.clear();
  closing.clear();
  closing = std::move(closed_windows);
  closed_windows.clear();
  closing.clear();
  // Facilities go after every window, open or closed, has been released.
  std::vector<std::unique_ptr<Facility>> stopping = std::move(facilities);
  facilities.clear();
  stopping.clear();
}

App::App(std::shared_ptr<AppState> state) : state_(std::move(state)) {}

App::~App() {
  if (state_) state_->tear_down();
}

AppHandle App::handle() const {
  return AppHandle(state_);
}

namespace {

void create_configured_windows(const AppHandle& app) {
  for (const WindowConfig& config : app.context().config.windows) {
    auto address = web::Url::parse(config.address);
    if (!address)
      fail_fast("Failed to setup app: the address of window `" + config.label +
                "` is not a URL: " + address.error().message);
    WebviewWindowSpec spec;
    spec.label = config.label;
    spec.title = config.title;
    spec.address = std::move(*address);
    if (auto created = app.create_window(std::move(spec)); !created)
      fail_fast("Failed to setup app: " + created.error().display());
  }
}

void notify_run_event(AppState& state, const AppHandle& app, const RunEventHandler& handler,
                      const RunEvent& event) {
  if (handler) handler(app, event);
  std::vector<Facility*> facilities;  // a hook may look facilities up while these run
  state.main_thread.check();
  for (auto& facility : state.facilities) facilities.push_back(facility.get());
  for (Facility* facility : facilities) facility->on_run_event(app, event);
}

}  // namespace

int App::run_return(RunEventHandler handler) {
  AppState& state = *state_;
  AppHandle app(state_);
  int exit_code = state.backend->run([&] {
    notify_run_event(state, app, handler, RunEvent{RunEvent::Kind::Ready});
    create_configured_windows(app);
    if (!state.setup) return;
    if (auto result = state.setup(app); !result) {
      fail_fast("Failed to setup app: error encountered during setup hook: " +
                result.error().display());
    }
  });
  // Reached only when the loop returns; a fail_fast inside the loop ends the process, so no Exit
  // event or exit hook runs then.
  notify_run_event(state, app, handler, RunEvent{RunEvent::Kind::Exit, exit_code});
  std::vector<Facility*> facilities;  // a hook may look facilities up while these run
  state.main_thread.check();
  for (auto& facility : state.facilities) facilities.push_back(facility.get());
  for (Facility* facility : facilities) facility->on_exit(app);
  state.tear_down();
  return exit_code;
}

void App::run(RunEventHandler handler) {
  int exit_code = run_return(std::move(handler));
  // The state has already been torn down by run_return, and std::exit ends the process with the
  // loop's code, which is why run never returns.
  std::exit(exit_code);
}

}  // namespace shell

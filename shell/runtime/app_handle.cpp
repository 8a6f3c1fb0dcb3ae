#include "shell/runtime/app_handle.h"

#include <algorithm>
#include <utility>

#include "shell/bridge/command_bridge.h"
#include "shell/bridge/committed_page.h"
#include "shell/runtime/app_command_host.h"
#include "shell/runtime/app_state.h"
#include "shell/runtime/events.h"

namespace shell {

AppHandle::AppHandle(std::shared_ptr<AppState> state) : state_(std::move(state)) {}

Backend& AppHandle::backend() const {
  return *state_->backend;
}

const AppContext& AppHandle::context() const {
  return state_->context;
}

CapabilityRegistry& AppHandle::capabilities() const {
  return *state_->registry;
}

PageEvents& AppHandle::page_events() const {
  return state_->events;
}

Window* AppHandle::window(std::string_view label) const {
  for (auto& window : state_->windows)
    if (window->label() == label) return window.get();
  return nullptr;
}

std::vector<std::string> AppHandle::window_labels() const {
  std::vector<std::string> labels;
  for (auto& window : state_->windows) labels.push_back(window->label());
  return labels;
}

Facility* AppHandle::facility(std::string_view name) const {
  state_->main_thread.check();
  for (auto& facility : state_->facilities)
    if (facility->name() == name) return facility.get();
  return nullptr;
}

void AppHandle::exit(int exit_code) const {
  state_->backend->quit(exit_code);
}

namespace {

std::vector<Facility*> facilities_snapshot(AppState& state) {
  state.main_thread.check();
  std::vector<Facility*> facilities;
  for (auto& facility : state.facilities) facilities.push_back(facility.get());
  return facilities;
}

// Takes the window out of the application; the native window goes when the returned owner does.
std::unique_ptr<Window> take_window(AppState& state, std::string_view label) {
  auto found = std::find_if(state.windows.begin(), state.windows.end(),
                            [&](const auto& window) { return window->label() == label; });
  if (found == state.windows.end()) return nullptr;
  std::unique_ptr<Window> window = std::move(*found);
  state.windows.erase(found);
  state.events.forget_window(label);
  return window;
}

void on_window_event(const std::shared_ptr<AppState>& state, const std::string& label,
                     const WindowEvent& event) {
  AppHandle app(state);
  Window* window = app.window(label);
  if (window == nullptr) return;  // already gone, or still being built
  // Listeners belong to the document that registered them and end with it.
  if (event.kind == WindowEvent::Kind::DocumentStarted) state->events.forget_window(label);
  if (event.kind == WindowEvent::Kind::DocumentStarted ||
      event.kind == WindowEvent::Kind::AddressChanged)
    window->set_page(commit_page(*state->registry, event.address));
  for (Facility* facility : facilities_snapshot(*state))
    facility->on_window_event(app, *window, event);
  if (event.kind != WindowEvent::Kind::CloseRequested && event.kind != WindowEvent::Kind::Destroyed)
    return;
  if (event.kind == WindowEvent::Kind::CloseRequested) {
    WindowEvent destroyed{WindowEvent::Kind::Destroyed, {}, {}};
    for (Facility* facility : facilities_snapshot(*state))
      facility->on_window_event(app, *window, destroyed);
  }
  // The backend is inside a callback of this very window: release it on a later turn.
  state->closed_windows.push_back(take_window(*state, label));
  std::weak_ptr<AppState> weak = state;
  state->backend->post([weak] {
    if (auto locked = weak.lock()) {
      std::vector<std::unique_ptr<Window>> closing = std::move(locked->closed_windows);
      locked->closed_windows.clear();
    }
  });
  if (state->windows.empty()) state->backend->quit(0);
}

}  // namespace

std::expected<Window*, Error> AppHandle::create_window(WebviewWindowSpec spec) const {
  AppState& state = *state_;
  if (window(spec.label) != nullptr)
    return std::unexpected(Error("a window with the label `" + spec.label + "` already exists"));
  // The program's own scripts first, then the bridge, the page API and the facilities' scripts.
  spec.init_scripts.push_back(bridge_page_script(state.invoke_key));
  if (state.context.page_api_scripts) {
    for (std::string_view script : *state.context.page_api_scripts)
      spec.init_scripts.emplace_back(script);
  }
  for (Facility* facility : facilities_snapshot(state)) {
    for (std::string& script : facility->page_scripts())
      spec.init_scripts.push_back(std::move(script));
  }
  if (!spec.icon && state.context.default_window_icon)
    spec.icon = state.context.default_window_icon;

  std::weak_ptr<AppState> weak = state_;
  std::string label = spec.label;
  WindowCallbacks callbacks;
  callbacks.on_event = [weak, label](const WindowEvent& event) {
    if (auto locked = weak.lock()) on_window_event(locked, label, event);
  };
  callbacks.on_page_message = [weak](PageMessage message, PageReply reply) {
    if (auto locked = weak.lock()) {
      AppCommandHost host{AppHandle(locked)};
      handle_page_message(host, std::move(message), std::move(reply));
    }
  };
  // The page to come, until the web view reports the one it committed.
  auto page = commit_page(*state.registry, spec.address);
  auto native = state.backend->create_window(std::move(spec), std::move(callbacks));
  if (!native) return std::unexpected(native.error());
  state.windows.push_back(std::make_unique<Window>(label, std::move(*native), std::move(page)));
  Window* created = state.windows.back().get();
  for (Facility* facility : facilities_snapshot(state))
    facility->on_window_created(*this, *created);
  return created;
}

namespace {

// Whether the document that the window shows now may hear page events: the check that its own
// `listen` call would meet. Events go to a window, and its document may have changed since a
// listener was registered there.
bool may_listen(AppState& state, const Window& window) {
  return state.registry
      ->resolve(kListenCommand, window.label(), window.label(), window.page()->kind)
      .has_value();
}

}  // namespace

std::expected<void, Error> AppHandle::emit(std::string_view event,
                                           const nlohmann::json& payload) const {
  if (!is_valid_event_name(event))
    return std::unexpected(Error("invalid event name `" + std::string(event) + "`"));
  std::string script = event_dispatch_script(event, payload);
  std::expected<void, Error> outcome;
  for (auto& window : state_->windows) {
    if (!state_->events.is_listening(window->label(), event) || !may_listen(*state_, *window))
      continue;
    // Every listening page gets the event even when one of them cannot be reached.
    if (auto done = window->native().evaluate_script(script); !done && outcome) outcome = done;
  }
  return outcome;
}

std::expected<void, Error> AppHandle::emit_to(std::string_view target, std::string_view event,
                                              const nlohmann::json& payload) const {
  if (!is_valid_event_name(event))
    return std::unexpected(Error("invalid event name `" + std::string(event) + "`"));
  Window* destination = window(target);
  if (destination == nullptr || !state_->events.is_listening(target, event) ||
      !may_listen(*state_, *destination))
    return {};
  return destination->native().evaluate_script(event_dispatch_script(event, payload));
}

}  // namespace shell

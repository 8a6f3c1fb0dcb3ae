/*
 * Builder gathers facilities and a setup hook, and build turns them into a running App on a given
 * backend. Build creates the shared AppState and moves the capability registry, a fresh invoke key
 * and the hook into it. Each core facility is set up right after it is stored. The builder's own
 * facilities are all moved into the state first and only then set up, in store order. The first
 * error ends the build, and the partly built App is released with it.
 */
#include "shell/runtime/builder.h"

#include <utility>

#include "shell/bridge/invoke_key.h"
#include "shell/core/core_facilities.h"

namespace shell {
namespace {

void store_facility(std::vector<std::unique_ptr<Facility>>& store,
                    std::unique_ptr<Facility> facility) {
  // Removing before appending keeps one facility per name, and the newer one goes last: storing a'
  // into [a, b] gives [b, a'], and the old a is destroyed.
  std::erase_if(store, [&](const auto& stored) { return stored->name() == facility->name(); });
  store.push_back(std::move(facility));
}

std::expected<void, Error> set_up(Facility& facility, const AppHandle& app,
                                  const AppConfig& config) {
  std::string name(facility.name());
  auto entry = config.plugins.find(name);
  // A facility with no entry in config.plugins gets a JSON null, so setup always receives a value.
  nlohmann::json settings = entry == config.plugins.end() ? nlohmann::json() : entry->second;
  auto done = facility.setup(app, settings);
  if (done) return {};
  std::string prefix = "failed to set up facility `" + name + "`: ";
  // Both the display and debug texts get the same prefix naming the facility.
  return std::unexpected(Error(prefix + done.error().display(), prefix + done.error().debug()));
}

}  // namespace

Builder& Builder::add_facility(std::unique_ptr<Facility> facility) {
  // A null facility is ignored and the builder is returned unchanged.
  if (facility) store_facility(facilities_, std::move(facility));
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

std::vector<std::string> Builder::facility_names() const {
  std::vector<std::string> names;
  for (const auto& facility : facilities_) names.emplace_back(facility->name());
  return names;
}

std::expected<App, Error> Builder::build(AppContext context, std::unique_ptr<Backend> backend) {
  if (!backend) return std::unexpected(Error("no event loop to run the application on"));
  auto invoke_key = make_invoke_key();
  if (!invoke_key) return std::unexpected(invoke_key.error());

  auto state = std::make_shared<AppState>(std::move(context), std::move(backend));
  state->registry = make_capability_registry(state->context);
  state->invoke_key = std::move(*invoke_key);
  state->setup = std::move(setup_);
  App app(state);  // from here on, an early return releases what was built
  AppHandle handle = app.handle();

  // Core facilities and the channel facility are set up as they are added.
  for (auto& facility : make_core_facilities()) {
    // The reference is taken before the move empties `facility`; the object lives on in
    // state->facilities.
    Facility& added = *facility;
    store_facility(state->facilities, std::move(facility));
    if (auto done = set_up(added, handle, state->context.config); !done)
      return std::unexpected(done.error());
  }
  // The pointers are collected before the facilities are moved, so setup can run after the whole
  // set is stored. A facility named like a core one replaces it in state->facilities after the
  // core one has already been set up.
  std::vector<Facility*> stored;
  for (auto& facility : facilities_) {
    stored.push_back(facility.get());
    store_facility(state->facilities, std::move(facility));
  }
  // The loop left only null pointers behind, so clearing them leaves the builder with no
  // facilities.
  facilities_.clear();
  for (Facility* facility : stored) {
    if (auto done = set_up(*facility, handle, state->context.config); !done)
      return std::unexpected(done.error());
  }
  return app;
}

}  // namespace shell

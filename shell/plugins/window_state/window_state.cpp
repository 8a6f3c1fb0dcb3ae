/*
 * Keeps a cache of saved window states keyed by window label, loaded from a per-application file
 * at set-up and written back at exit or on command. When a tracked window is created, its saved
 * state is applied, or its current state is recorded when nothing is saved. After that, its moves
 * and resizes update its entry, except while a restore runs, and a close request refreshes the
 * entry from the window. Saving refreshes the entry of each window still open, then formats the
 * whole cache and replaces the file.
 */
#include "shell/plugins/window_state/window_state.h"

#include <utility>

#include "shell/core/args.h"
#include "shell/platform/path_text.h"
#include "shell/platform/replace_file.h"
#include "shell/plugins/window_state/state_file_reader.h"
#include "shell/plugins/window_state/state_file_writer.h"
#include "shell/plugins/window_state/window_rules.h"
#include "shell/runtime/context.h"

namespace shell::window_state {
namespace {

// Reads the numeric `flags` argument: any value greater than ALL is an error, and any value up to
// ALL is cast unchanged.
std::expected<StateFlags, Error> flags_arg(const nlohmann::json& args) {
  auto flags = id_arg(args, "flags");
  if (!flags) return std::unexpected(flags.error());
  if (*flags > ALL) return std::unexpected(Error("invalid state flags " + std::to_string(*flags)));
  return static_cast<StateFlags>(*flags);
}

// Marks a window as being restored for as long as it lives.
class RestoreInProgress {
 public:
  // While the label is in the set, on_window_event does not follow moves and resizes of that
  // window; the destructor takes it out on every return path of restore.
  RestoreInProgress(std::set<std::string>& restoring, std::string label)
      : restoring_(restoring), label_(std::move(label)) {
    restoring_.insert(label_);
  }
  // Not copyable, because each copy would erase the label again when destroyed.
  RestoreInProgress(const RestoreInProgress&) = delete;
  RestoreInProgress& operator=(const RestoreInProgress&) = delete;
  ~RestoreInProgress() { restoring_.erase(label_); }

 private:
  std::set<std::string>& restoring_;
  std::string label_;
};

}  // namespace

WindowStateFacility::WindowStateFacility(Options options) : options_(std::move(options)) {}

// The file sits at the roaming config folder, then the application identifier, then the configured
// file name; an empty identifier is an error, and so is a folder the backend cannot give.
std::expected<std::filesystem::path, Error> WindowStateFacility::file_path(
    const AppHandle& app) const {
  const std::string& identifier = app.context().config.identifier;
  if (identifier.empty()) return std::unexpected(Error("the application has no identifier"));
  auto folder = app.backend().user_folder(UserFolder::RoamingConfig);
  if (!folder) return std::unexpected(folder.error());
  return *folder / path_from_utf8(identifier) / path_from_utf8(options_.file_name);
}

std::expected<void, Error> WindowStateFacility::setup(const AppHandle& app,
                                                      const nlohmann::json& /*config*/) {
  // Whatever cannot be read counts as nothing saved; the next save replaces the file.
  cache_.clear();
  auto path = file_path(app);
  if (!path) return {};
  auto text = read_file_text(*path);
  if (!text) return {};
  // A parse failure leaves the cache as cleared above, empty rather than partly filled.
  if (auto states = parse_saved_states(*text)) cache_ = std::move(*states);
  return {};
}

std::expected<void, Error> WindowStateFacility::restore(const AppHandle& app, Window& window,
                                                        StateFlags flags) {
  // The guard covers both branches, so moves and resizes caused by apply_state or by show are not
  // recorded as user moves.
  RestoreInProgress in_progress(restoring_, window.label());
  auto saved = cache_.find(window.label());
  // An entry that exists but is empty, such as one added by on_window_created's try_emplace,
  // counts as nothing saved.
  if (saved != cache_.end() && !is_empty(saved->second))
    return apply_state(window.native(), saved->second, flags, app.backend().monitors());

  auto current = read_state(window.native(), flags);
  if (!current) return std::unexpected(current.error());
  // With nothing saved, the window's current state becomes its entry, so a later save has
  // something to write even if the window never moves.
  cache_[window.label()] = *current;
  // The window is shown and focused only when VISIBLE is set, and focus is tried only after show
  // succeeds.
  if (has(flags, VISIBLE)) {
    if (auto shown = window.native().show(); !shown) return shown;
    return window.native().set_focus();
  }
  return {};
}

void WindowStateFacility::on_window_created(const AppHandle& app, Window& window) {
  const std::string& label = window.label();
  // Untracked windows get no cache entry, and that missing entry is what makes on_window_event
  // ignore them.
  if (options_.untracked_windows.contains(label)) return;
  if (!options_.not_restored_windows.contains(label)) (void)restore(app, window, options_.flags);
  // Keeps an entry that restore already wrote, and otherwise adds an empty one, so a window that
  // is not restored is still followed and saved.
  cache_.try_emplace(label);
}

void WindowStateFacility::on_window_event(const AppHandle& /*app*/, Window& window,
                                          const WindowEvent& event) {
  auto entry = cache_.find(window.label());
  if (entry == cache_.end() || options_.untracked_windows.contains(window.label())) return;
  // A close request refreshes the entry even while a restore runs, because the window is taken out
  // of the application right after the close hooks.
  if (event.kind == WindowEvent::Kind::CloseRequested) {
    (void)update_state(entry->second, window.native(), options_.flags);
    return;
  }
  // Every other event is ignored while this window is being restored.
  if (restoring_.contains(window.label())) return;
  follow_event(entry->second, window.native(), event, options_.flags);
}

std::expected<void, Error> WindowStateFacility::save(const AppHandle& app, StateFlags flags) {
  auto path = file_path(app);
  if (!path) return std::unexpected(path.error());
  // The first failing refresh returns before anything is written, so the file keeps its old
  // contents.
  for (auto& [label, state] : cache_) {
    Window* window = app.window(label);
    if (window == nullptr) continue;  // closed earlier: its entry is written as it was left
    if (auto updated = update_state(state, window->native(), flags); !updated) return updated;
  }
  return replace_file(*path, format_saved_states(cache_));
}

void WindowStateFacility::on_exit(const AppHandle& app) {
  (void)save(app, options_.flags);
}

std::optional<CommandResult> WindowStateFacility::invoke(const AppHandle& app,
                                                         const Invocation& call) {
  if (call.command == "filename") return nlohmann::json(options_.file_name);
  if (call.command == "save_window_state") {
    auto flags = flags_arg(call.args);
    if (!flags) return std::unexpected(flags.error());
    if (auto saved = save(app, *flags); !saved) return std::unexpected(saved.error());
    return nlohmann::json();
  }
  if (call.command == "restore_state") {
    auto label = text_arg(call.args, "label");
    if (!label) return std::unexpected(label.error());
    auto flags = flags_arg(call.args);
    if (!flags) return std::unexpected(flags.error());
    Window* window = app.window(*label);
    if (window == nullptr) return std::unexpected(Error("window not found: " + *label));
    if (auto restored = restore(app, *window, *flags); !restored)
      return std::unexpected(restored.error());
    return nlohmann::json();
  }
  // An unknown command gives nullopt, which the command host reports as unrouted; known commands
  // answer null JSON on success.
  return std::nullopt;
}

std::unique_ptr<WindowStateFacility> make_facility(Options options) {
  return std::make_unique<WindowStateFacility>(std::move(options));
}

}  // namespace shell::window_state

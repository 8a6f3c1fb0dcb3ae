// The window-state facility ("window-state"): remembers each window's size, position and state
// between runs. It loads the saved states at set-up, applies a window's state when the window is
// created, follows its moves and resizes, and writes the file when the event loop ends normally
// (never after a fail-fast).
#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "shell/platform/error.h"
#include "shell/plugins/window_state/saved_state.h"
#include "shell/runtime/app_handle.h"
#include "shell/runtime/facility.h"

namespace shell::window_state {

inline constexpr std::string_view kFacilityName = "window-state";
inline constexpr std::string_view kDefaultFileName = ".window-state.json";

struct Options {
  StateFlags flags = ALL;
  std::string file_name = std::string(kDefaultFileName);
  std::set<std::string> untracked_windows;     // never applied, followed or saved
  std::set<std::string> not_restored_windows;  // followed and saved, but not applied at creation
};

class WindowStateFacility : public Facility {
 public:
  explicit WindowStateFacility(Options options);

  std::string_view name() const override { return kFacilityName; }
  std::expected<void, Error> setup(const AppHandle& app, const nlohmann::json& config) override;
  std::optional<CommandResult> invoke(const AppHandle& app, const Invocation& call) override;
  void on_window_created(const AppHandle& app, Window& window) override;
  void on_window_event(const AppHandle& app, Window& window, const WindowEvent& event) override;
  void on_exit(const AppHandle& app) override;

  // Refreshes the states of the open windows and writes the file.
  std::expected<void, Error> save(const AppHandle& app, StateFlags flags);
  // Applies the window's saved state, or records its current one when nothing is saved.
  std::expected<void, Error> restore(const AppHandle& app, Window& window, StateFlags flags);

  const StateCache& cache() const { return cache_; }

 private:
  std::expected<std::filesystem::path, Error> file_path(const AppHandle& app) const;

  Options options_;
  StateCache cache_;
  // Windows being restored: the moves and resizes that a restore causes are not recorded.
  std::set<std::string> restoring_;
};

std::unique_ptr<WindowStateFacility> make_facility(Options options = {});

}  // namespace shell::window_state

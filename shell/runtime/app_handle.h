// The running application as facilities and the program's closures see it. Cheap to copy: every
// copy refers to the same application. Use it on the main thread unless a method says otherwise.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/backend/backend.h"
#include "shell/platform/error.h"

namespace shell {

struct AppContext;
class CapabilityRegistry;
class Facility;
class PageEvents;
struct AppState;
struct CommittedPage;

// A window of the application: its label, its native window with the web view, and the page
// that the web view has committed.
class Window {
 public:
  Window(std::string label, std::unique_ptr<BackendWindow> native,
         std::shared_ptr<const CommittedPage> page);
  const std::string& label() const { return label_; }
  BackendWindow& native() { return *native_; }
  const BackendWindow& native() const { return *native_; }
  const std::shared_ptr<const CommittedPage>& page() const { return page_; }
  void set_page(std::shared_ptr<const CommittedPage> page) { page_ = std::move(page); }

 private:
  std::string label_;
  std::unique_ptr<BackendWindow> native_;
  std::shared_ptr<const CommittedPage> page_;
};

class AppHandle {
 public:
  explicit AppHandle(std::shared_ptr<AppState> state);

  Backend& backend() const;
  const AppContext& context() const;
  CapabilityRegistry& capabilities() const;

  // The window with this label, or nullptr.
  Window* window(std::string_view label) const;
  std::vector<std::string> window_labels() const;
  // Builds a window; the facilities' window-created hooks have run when it returns.
  std::expected<Window*, Error> create_window(WebviewWindowSpec spec) const;

  // Sends a page event to every listener of `event` in every page.
  std::expected<void, Error> emit(std::string_view event, const nlohmann::json& payload) const;
  // Sends a page event to the listeners in the window or web view labelled `target`.
  std::expected<void, Error> emit_to(std::string_view target, std::string_view event,
                                     const nlohmann::json& payload) const;

  // The running facility of this registered name, or nullptr.
  Facility* facility(std::string_view name) const;
  template <class T>
  T* facility_as(std::string_view name) const {
    return dynamic_cast<T*>(facility(name));
  }

  // The listeners that pages registered for page events.
  PageEvents& page_events() const;

  // Ends the event loop with this exit code.
  void exit(int exit_code) const;

  // The shared state, for the shell's own parts (command bridge, core facilities).
  AppState& state() const { return *state_; }

 private:
  std::shared_ptr<AppState> state_;
};

}  // namespace shell

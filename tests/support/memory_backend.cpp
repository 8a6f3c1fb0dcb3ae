/*
 * Backs the shell's platform interface with in-memory state for tests. MemoryBackend runs a
 * mutex-guarded task queue on the thread that calls run, creates MemoryWindow objects and records
 * each platform request it gets. Each window keeps a snapshot that its setters change only when
 * the operation is not listed in failing. A window enters the backend's list when it is created
 * and removes itself in its destructor, so the backend must outlive every window it made. Tests
 * act as the platform through fire, post_page_message, navigate and change_address, which call the
 * callbacks the shell passed at creation.
 */
#include "tests/support/memory_backend.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace shell::testing {

MemoryWindow::MemoryWindow(MemoryBackend& backend, WebviewWindowSpec spec,
                           WindowCallbacks callbacks)
    : backend_(backend), spec_(std::move(spec)), callbacks_(std::move(callbacks)) {
  state.title = spec_.title;
  state.maximized = spec_.maximized;
  state.visible = spec_.visible;
  state.inner_size = {static_cast<std::uint32_t>(spec_.inner_size.width),
                      static_cast<std::uint32_t>(spec_.inner_size.height)};
  // The outer frame adds a 30-pixel title bar to the inner size, so an 800x600 spec gives an
  // 800x630 outer size with the client area starting at (0, 30).
  state.outer_size = {state.inner_size.width, state.inner_size.height + 30};
  state.inner_position = {0, 30};
}

MemoryWindow::~MemoryWindow() {
  // Removing the pointer keeps window() and windows() from ever handing out a destroyed window.
  backend_.forget(this);
}

void MemoryWindow::fire(const WindowEvent& event) {
  if (callbacks_.on_event) callbacks_.on_event(event);
}

std::optional<std::string> MemoryWindow::post_page_message(std::string body, std::string source) {
  // The slot is shared with the reply callback, so a reply sent inside on_page_message lands here.
  // A reply sent after this returns still writes into the slot but is not returned.
  auto reply = std::make_shared<std::optional<std::string>>();
  PageMessage message{spec_.label, spec_.label, std::move(source), std::move(body)};
  if (callbacks_.on_page_message)
    callbacks_.on_page_message(std::move(message),
                               [reply](std::string text) { *reply = std::move(text); });
  return *reply;
}

bool MemoryWindow::navigate(const std::string& address) {
  auto url = web::Url::parse(address);
  // With a handler, an address that fails to parse is refused along with any the handler rejects.
  // Without a handler every address is accepted, and an unparseable one fires an event carrying no
  // URL.
  if (spec_.on_navigation && (!url || !spec_.on_navigation(*url))) return false;
  fire({WindowEvent::Kind::DocumentStarted, {}, {}, url ? std::optional(*url) : std::nullopt});
  return true;
}

void MemoryWindow::change_address(const std::string& address) {
  auto url = web::Url::parse(address);
  fire({WindowEvent::Kind::AddressChanged, {}, {}, url ? std::optional(*url) : std::nullopt});
}

std::expected<void, Error> MemoryWindow::record(const std::string& operation) {
  operations.push_back(operation);
  // The name is logged before the failure check, so failed calls still appear in operations.
  if (failing.contains(operation)) return std::unexpected(Error(operation + " failed"));
  return {};
}

std::expected<void, Error> MemoryWindow::set_inner_size(PhysicalSize size) {
  auto done = record("set_inner_size");
  // State changes only on success, so a failing setter leaves the snapshot as it was; the setters
  // below follow the same rule.
  if (done) state.inner_size = size;
  return done;
}

std::expected<void, Error> MemoryWindow::set_outer_position(PhysicalPosition position) {
  auto done = record("set_outer_position");
  if (done) state.outer_position = position;
  return done;
}

std::expected<void, Error> MemoryWindow::set_decorations(bool decorated) {
  auto done = record("set_decorations");
  if (done) state.decorated = decorated;
  return done;
}

std::expected<void, Error> MemoryWindow::set_fullscreen(bool fullscreen) {
  auto done = record("set_fullscreen");
  if (done) state.fullscreen = fullscreen;
  return done;
}

std::expected<void, Error> MemoryWindow::maximize() {
  auto done = record("maximize");
  if (done) state.maximized = true;
  return done;
}

std::expected<void, Error> MemoryWindow::unmaximize() {
  auto done = record("unmaximize");
  if (done) state.maximized = false;
  return done;
}

std::expected<void, Error> MemoryWindow::unminimize() {
  auto done = record("unminimize");
  if (done) state.minimized = false;
  return done;
}

std::expected<void, Error> MemoryWindow::show() {
  auto done = record("show");
  if (done) state.visible = true;
  return done;
}

std::expected<void, Error> MemoryWindow::set_focus() {
  auto done = record("set_focus");
  if (done) state.focused = true;
  return done;
}

std::expected<void, Error> MemoryWindow::evaluate_script(const std::string& script) {
  // Unlike the setters, this is not logged in operations, and a failing script is not added to
  // evaluated_scripts.
  if (failing.contains("evaluate_script")) return std::unexpected(Error("evaluate_script failed"));
  evaluated_scripts.push_back(script);
  return {};
}

MemoryBackend::~MemoryBackend() {
  // Queued tasks may own windows, which tell this backend when they go.
  std::deque<std::function<void()>> dropped;
  {
    // The tasks are destroyed when the destructor body ends, after the lock is released, so a
    // task's captures may lock the mutex again, for example through post, without deadlocking.
    std::lock_guard lock(mutex_);
    dropped.swap(tasks_);
  }
}

int MemoryBackend::run(std::function<void()> on_ready) {
  {
    std::lock_guard lock(mutex_);
    // Clearing the old quit code lets one backend run more than once; on_ready goes to the front
    // so it runs before tasks posted earlier.
    ++run_count;
    quit_code_.reset();
    tasks_.push_front(std::move(on_ready));
  }
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      // Quit is checked before the queue, so tasks still queued when quit is called are skipped.
      if (quit_code_) break;
      if (tasks_.empty()) {
        // An idle exit leaves the quit code unset.
        if (!wait_when_idle) return kIdleExitCode;
        // The predicate absorbs spurious wakeups, and continue re-checks quit before taking a
        // task.
        wake_.wait(lock, [this] { return quit_code_ || !tasks_.empty(); });
        continue;
      }
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // The task runs without the lock, so it can post, quit or create windows itself.
    task();
  }
  // Like a real loop that ends: tasks still queued are dropped, never run.
  std::deque<std::function<void()>> dropped;
  // The lock is declared after dropped, so it is released before the dropped tasks are destroyed.
  std::lock_guard lock(mutex_);
  dropped.swap(tasks_);
  return *quit_code_;
}

void MemoryBackend::quit(int exit_code) {
  std::lock_guard lock(mutex_);
  // The first quit code of a run wins; the notify wakes a run blocked in wait_when_idle mode on
  // another thread.
  if (!quit_code_) quit_code_ = exit_code;
  wake_.notify_all();
}

void MemoryBackend::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
  wake_.notify_all();
}

std::expected<std::unique_ptr<BackendWindow>, Error> MemoryBackend::create_window(
    WebviewWindowSpec spec, WindowCallbacks callbacks) {
  // A set create_window_error makes each call fail before any window is made or listed.
  if (create_window_error) return std::unexpected(*create_window_error);
  auto window = std::make_unique<MemoryWindow>(*this, std::move(spec), std::move(callbacks));
  // Only a raw pointer is kept; the caller owns the window, and its destructor removes this entry.
  windows_.push_back(window.get());
  return window;
}

std::expected<void, Error> MemoryBackend::open_with_default_handler(const std::string& address) {
  if (open_error) return std::unexpected(*open_error);
  opened_addresses.push_back(address);
  return {};
}

std::expected<void, Error> MemoryBackend::reveal_items(
    const std::vector<std::filesystem::path>& paths) {
  if (reveal_error) return std::unexpected(*reveal_error);
  revealed_items.push_back(paths);
  return {};
}

std::expected<void, Error> MemoryBackend::register_url_scheme(const std::string& scheme,
                                                              const std::string& identifier) {
  // A failing scheme is not recorded in registered_schemes.
  if (failing_schemes.contains(scheme))
    return std::unexpected(Error("cannot register the scheme " + scheme));
  registered_schemes.push_back({scheme, identifier});
  return {};
}

std::expected<std::filesystem::path, Error> MemoryBackend::user_folder(UserFolder folder) const {
  auto found = folders.find(folder);
  if (found == folders.end()) return std::unexpected(Error("no such folder in this test"));
  return found->second;
}

MemoryWindow* MemoryBackend::window(std::string_view label) const {
  // The search is linear in creation order, so with duplicate labels the earliest live window is
  // returned.
  for (MemoryWindow* window : windows_)
    if (window->label() == label) return window;
  return nullptr;
}

void MemoryBackend::forget(MemoryWindow* window) {
  std::erase(windows_, window);
}

}  // namespace shell::testing

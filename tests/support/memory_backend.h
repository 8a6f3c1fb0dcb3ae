// An in-memory backend for tests: a run loop driven by a task queue, windows whose state a test
// sets and reads, and records of everything the shell asked of the platform.
//
// Typical use: keep a raw pointer, hand the owner to the shell's builder, post the test's steps
// (or do them in the setup hook), then run. `run` returns when something calls `quit`, or with
// `kIdleExitCode` when the queue runs dry first.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shell/backend/backend.h"

namespace shell::testing {

class MemoryBackend;

class MemoryWindow : public BackendWindow {
 public:
  MemoryWindow(MemoryBackend& backend, WebviewWindowSpec spec, WindowCallbacks callbacks);
  ~MemoryWindow() override;

  // What the snapshot answers and the changing operations change.
  WindowSnapshot state;
  // Every changing operation by name ("maximize", "show", "set_focus", ...), in call order.
  std::vector<std::string> operations;
  std::vector<std::string> evaluated_scripts;
  // Operations (by the names above, or "evaluate_script") that fail with an error.
  std::set<std::string> failing;

  const WebviewWindowSpec& spec() const { return spec_; }
  const std::string& label() const { return spec_.label; }

  // Drivers for tests: what the platform would report.
  void fire(const WindowEvent& event);
  void request_close() { fire({WindowEvent::Kind::CloseRequested, {}, {}}); }
  // Posts `body` as the committed page, or as a sender the web view names by `source` (as
  // WebView2 does), and returns the reply, when one was sent before this returns.
  std::optional<std::string> post_page_message(std::string body, std::string source = {});
  // Asks the navigation handler; on true the window shows `address` in a new document.
  bool navigate(const std::string& address);
  // The document stays and its address changes (a history navigation); nothing is asked.
  void change_address(const std::string& address);

  std::expected<WindowSnapshot, Error> snapshot() const override { return state; }

  std::expected<void, Error> set_inner_size(PhysicalSize size) override;
  std::expected<void, Error> set_outer_position(PhysicalPosition position) override;
  std::expected<void, Error> set_decorations(bool decorated) override;
  std::expected<void, Error> set_fullscreen(bool fullscreen) override;
  std::expected<void, Error> maximize() override;
  std::expected<void, Error> unmaximize() override;
  std::expected<void, Error> unminimize() override;
  std::expected<void, Error> show() override;
  std::expected<void, Error> set_focus() override;
  std::expected<void, Error> evaluate_script(const std::string& script) override;

 private:
  std::expected<void, Error> record(const std::string& operation);

  MemoryBackend& backend_;
  WebviewWindowSpec spec_;
  WindowCallbacks callbacks_;
};

class MemoryBackend : public Backend {
 public:
  static constexpr int kIdleExitCode = -1000;

  ~MemoryBackend() override;

  int run(std::function<void()> on_ready) override;
  void quit(int exit_code) override;
  void post(std::function<void()> task) override;

  std::expected<std::unique_ptr<BackendWindow>, Error> create_window(
      WebviewWindowSpec spec, WindowCallbacks callbacks) override;

  std::vector<Monitor> monitors() const override { return monitor_list; }
  std::optional<PhysicalPosition> cursor_position() const override { return cursor; }

  std::expected<void, Error> open_with_default_handler(const std::string& address) override;
  std::expected<void, Error> reveal_items(const std::vector<std::filesystem::path>& paths) override;
  std::expected<void, Error> register_url_scheme(const std::string& scheme,
                                                 const std::string& identifier) override;
  std::expected<std::filesystem::path, Error> user_folder(UserFolder folder) const override;

  // The live windows, in creation order.
  std::vector<MemoryWindow*> windows() const { return windows_; }
  MemoryWindow* window(std::string_view label) const;

  // Run `run` with an empty queue blocking for tasks posted from other threads, instead of
  // returning `kIdleExitCode`.
  bool wait_when_idle = false;

  // Settings and records, readable and writable by tests.
  std::vector<Monitor> monitor_list;
  std::optional<PhysicalPosition> cursor;
  std::map<UserFolder, std::filesystem::path> folders;
  std::vector<std::string> opened_addresses;
  std::vector<std::vector<std::filesystem::path>> revealed_items;
  struct SchemeRegistration {
    std::string scheme;
    std::string identifier;
  };
  std::vector<SchemeRegistration> registered_schemes;
  std::optional<Error> open_error;           // open_with_default_handler fails with it
  std::optional<Error> reveal_error;         // reveal_items fails with it
  std::set<std::string> failing_schemes;     // register_url_scheme fails for these
  std::optional<Error> create_window_error;  // create_window fails with it
  int run_count = 0;

 private:
  friend class MemoryWindow;
  void forget(MemoryWindow* window);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::optional<int> quit_code_;
  std::vector<MemoryWindow*> windows_;
};

}  // namespace shell::testing

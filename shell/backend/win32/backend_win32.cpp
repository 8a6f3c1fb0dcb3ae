// The Win32 backend: the main thread's message loop, monitors, the system's handlers, the
// registry and the user's folders.
#include <windows.h>

#include <memory>

#include "shell/backend/backend.h"
#include "shell/backend/win32/monitors.h"
#include "shell/backend/win32/system_error.h"
#include "shell/backend/win32/system_handler.h"
#include "shell/backend/win32/task_queue.h"
#include "shell/backend/win32/url_scheme_registration.h"
#include "shell/backend/win32/user_folders.h"
#include "shell/backend/win32/webview_window.h"
#include "shell/web/utf.h"

namespace shell {

namespace {

// Owns the main thread's task queue and the identifier that names each window's profile folder.
class Win32Backend final : public Backend {
 public:
  Win32Backend(std::unique_ptr<win32::TaskQueue> tasks, std::string identifier)
      : tasks_(std::move(tasks)), identifier_(std::move(identifier)) {}

  int run(std::function<void()> on_ready) override {
    // Ahead of anything posted earlier: the loop's first task.
    if (on_ready) tasks_->post_first(std::move(on_ready));
    return win32::run_message_loop();
  }

  // PostQuitMessage posts to the calling thread's queue, so this ends run's loop only when called
  // on that thread.
  void quit(int exit_code) override { ::PostQuitMessage(exit_code); }

  void post(std::function<void()> task) override { tasks_->post(std::move(task)); }

  std::expected<std::unique_ptr<BackendWindow>, Error> create_window(
      WebviewWindowSpec spec, WindowCallbacks callbacks) override {
    // Creation stops here, before any window is built, when the local data folder cannot be found.
    auto local_data = win32::known_user_folder(UserFolder::LocalData);
    if (!local_data) return std::unexpected(local_data.error());
    win32::WebviewSetup setup;
    // The web view's profile, so the web application's sign-in survives restarts.
    setup.user_data_folder = (*local_data / web::wide_from_utf8(identifier_)).wstring();
    // Lets the window hand work back to the main thread through the same queue. The lambda holds
    // this, so the backend must outlive the window's use of it.
    setup.post_to_main = [this](std::function<void()> task) { post(std::move(task)); };
    auto window = win32::create_webview_window(std::move(spec), std::move(callbacks), setup);
    if (!window) return std::unexpected(window.error());
    // Turns the Win32 window into the shell's BackendWindow pointer.
    return std::unique_ptr<BackendWindow>(std::move(*window));
  }

  std::vector<Monitor> monitors() const override { return win32::all_monitors(); }

  std::optional<PhysicalPosition> cursor_position() const override {
    POINT point{};
    // When GetCursorPos fails, the result is nothing rather than (0, 0).
    if (!::GetCursorPos(&point)) return std::nullopt;
    return PhysicalPosition{point.x, point.y};
  }

  std::expected<void, Error> open_with_default_handler(const std::string& address) override {
    return win32::open_with_default_handler(web::wide_from_utf8(address));
  }

  std::expected<void, Error> reveal_items(
      const std::vector<std::filesystem::path>& paths) override {
    return win32::reveal_in_file_manager(paths);
  }

  std::expected<void, Error> register_url_scheme(const std::string& scheme,
                                                 const std::string& identifier) override {
    // The registration names the running program's path. If that path cannot be found, nothing is
    // written.
    auto program = win32::running_program_path();
    if (!program) return std::unexpected(program.error());
    return win32::write_url_scheme_registration(scheme, identifier, *program);
  }

  std::expected<std::filesystem::path, Error> user_folder(UserFolder folder) const override {
    return win32::known_user_folder(folder);
  }

 private:
  std::unique_ptr<win32::TaskQueue> tasks_;
  std::string identifier_;
};

}  // namespace

// Fails when the task queue cannot be created. The settings' identifier is copied into the
// backend.
std::expected<std::unique_ptr<Backend>, Error> make_platform_backend(
    const BackendSettings& settings) {
  auto tasks = win32::TaskQueue::create();
  if (!tasks) return std::unexpected(tasks.error());
  return std::make_unique<Win32Backend>(std::move(*tasks), settings.identifier);
}

}  // namespace shell

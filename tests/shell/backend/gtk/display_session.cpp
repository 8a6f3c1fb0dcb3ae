#include "display_session.h"

#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "shell/backend/gtk/gtk_backend.h"

namespace backend_test {

namespace {

pid_t spawn(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive the test process
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

class Session {
 public:
  Session() {
    char pattern[] = "/tmp/backend-gtk-test-XXXXXX";
    if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    home_ = pattern;
    ::setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home_ / "cache").c_str(), 1);
    ::setenv("NO_AT_BRIDGE", "1", 1);
    // No session bus: nothing is autolaunched, and the file manager call falls back at once.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    start_x_server();
    start_window_manager();
    // The web-process module as built, as the program finds it beside itself.
    auto backend =
        shell::gtk::make_gtk_backend("in.pellary.backend-test", PELLARY_TEST_PAGE_EXTENSION_DIR);
    if (!backend) throw std::runtime_error("no backend: " + backend.error().debug());
    backend_ = std::move(*backend);
  }

  ~Session() {
    backend_.reset();
    for (pid_t pid : {window_manager_, x_server_}) {
      if (pid <= 0) continue;
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
  }

  shell::Backend& backend() { return *backend_; }
  const std::filesystem::path& home() const { return home_; }

 private:
  // The server picks a free display number and reports it once it accepts connections.
  // -noreset: by default the server resets when its last client leaves, and a client that is
  // connecting just then (the window manager, while wmctrl polls for it) is dropped.
  void start_x_server() {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
    x_server_ = spawn({"Xvfb", "-displayfd", std::to_string(pipe_fds[1]), "-screen", "0",
                       "1920x1080x24", "-nolisten", "tcp", "-noreset"});
    ::close(pipe_fds[1]);
    std::string number;
    char c = 0;
    while (::read(pipe_fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(pipe_fds[0]);
    if (number.empty()) throw std::runtime_error("Xvfb did not start");
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
  }

  void start_window_manager() {
    // Generous: test processes start in parallel on a busy machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    window_manager_ = spawn({"openbox", "--sm-disable"});
    while (std::chrono::steady_clock::now() < deadline) {
      if (std::system("wmctrl -m >/dev/null 2>&1") == 0) return;
      if (::waitpid(window_manager_, nullptr, WNOHANG) == window_manager_) {
        window_manager_ = -1;
        throw std::runtime_error("openbox ended before it managed the display");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    throw std::runtime_error("openbox did not start");
  }

  std::filesystem::path home_;
  pid_t x_server_ = -1;
  pid_t window_manager_ = -1;
  std::unique_ptr<shell::Backend> backend_;
};

Session& session() {
  static Session instance;
  return instance;
}

}  // namespace

shell::Backend& display_backend() {
  return session().backend();
}
const std::filesystem::path& private_home() {
  return session().home();
}

bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // A periodic wake-up so the condition is checked even when no event arrives.
  guint ticker = g_timeout_add(
      20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  bool met = done();
  while (!met && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, TRUE);
    met = done();
  }
  g_source_remove(ticker);
  return met;
}

void pump_for(std::chrono::milliseconds duration) {
  const auto deadline = std::chrono::steady_clock::now() + duration;
  pump_until([&] { return std::chrono::steady_clock::now() >= deadline; }, duration * 2);
}

std::string run_tool(const std::vector<std::string>& arguments) {
  std::vector<gchar*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<gchar*>(argument.c_str()));
  argv.push_back(nullptr);
  gchar* output = nullptr;
  gint status = 0;
  g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &output,
               nullptr, &status, nullptr);
  std::string text = output ? output : "";
  g_free(output);
  return text;
}

}  // namespace backend_test

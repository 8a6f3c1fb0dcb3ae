/*
 * Helpers for the POSIX hand-over tests: a temporary folder that removes itself, launching the
 * host with extra environment variables and a working directory, bounded waiting for exit or for a
 * file, and killing leftovers. Each spawned pid goes into one process-wide set and leaves it only
 * once it is reaped. This lets kill_started_processes kill and reap whatever a failed test leaves
 * running. Every pid should end in wait_exit or kill_started_processes so that none stays a
 * zombie.
 */
#include "process_helpers_posix.h"

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace si_test {
namespace {

// The set is a function-local static, created on first use.
std::set<pid_t>& started() {
  static std::set<pid_t> pids;
  return pids;
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "si-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place and creates the folder, so the pattern string becomes the
  // path.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

pid_t start_process(const std::filesystem::path& program, const Launch& launch) {
  // The parent environment is copied into a map first, so the launch's entries replace variables
  // of the same name. Entries without '=' are dropped.
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    const auto equals = text.find('=');
    if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : launch.environment) variables[name] = value;

  std::vector<std::string> env_texts;
  for (const auto& [name, value] : variables) env_texts.push_back(name + "=" + value);
  std::vector<char*> envp;
  // These pointers point into env_texts and arg_texts, which must outlive the posix_spawn call.
  for (std::string& text : env_texts) envp.push_back(text.data());
  envp.push_back(nullptr);

  std::vector<std::string> arg_texts{program.string()};
  arg_texts.insert(arg_texts.end(), launch.arguments.begin(), launch.arguments.end());
  std::vector<char*> argv;
  for (std::string& text : arg_texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // An empty working directory leaves the child in the parent's current folder.
  if (!launch.working_directory.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, launch.working_directory.c_str());
  }
  pid_t pid = -1;
  const int failed =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn reports failure through its return value, not through errno.
  if (failed != 0) throw std::runtime_error("posix_spawn failed");
  started().insert(pid);
  return pid;
}

// Polls with WNOHANG every 10 ms. A normal exit gives the exit code, and death by a signal gives
// nullopt. On timeout or a waitpid error, the process is killed and reaped, and the result is
// nullopt.
std::optional<int> wait_exit(pid_t pid, std::chrono::seconds bound) {
  const auto give_up = std::chrono::steady_clock::now() + bound;
  while (true) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      started().erase(pid);
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      return std::nullopt;
    }
    if (done < 0 || std::chrono::steady_clock::now() > give_up) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      started().erase(pid);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool wait_for_file(const std::filesystem::path& path, std::chrono::seconds bound) {
  const auto give_up = std::chrono::steady_clock::now() + bound;
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

void kill_started_processes() {
  for (pid_t pid : started()) {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  started().clear();
}

}  // namespace si_test

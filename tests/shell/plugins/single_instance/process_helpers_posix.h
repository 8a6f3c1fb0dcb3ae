// Test helpers for real processes: a private temporary folder, starting the test host with its
// own environment and working directory, and waiting for processes with a generous bound.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace si_test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct Launch {
  std::vector<std::string> arguments;              // after the program path
  std::map<std::string, std::string> environment;  // added to this process's environment
  std::filesystem::path working_directory;
};

// Starts `program` and returns its process id.
pid_t start_process(const std::filesystem::path& program, const Launch& launch);

// The exit code, or nothing when the process did not end normally within `bound` (it is then
// killed).
std::optional<int> wait_exit(pid_t pid, std::chrono::seconds bound = std::chrono::seconds(60));

// Waits (bounded) until `path` exists.
bool wait_for_file(const std::filesystem::path& path,
                   std::chrono::seconds bound = std::chrono::seconds(60));

// Kills and reaps every process that `start_process` started and that is still running.
void kill_started_processes();

}  // namespace si_test

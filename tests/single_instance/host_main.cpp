// A launch of a program that keeps one running instance: it becomes the running instance (and
// then serves later launches from a minimal main-thread loop) or hands itself over and exits.
//   SI_IDENTIFIER  identifier that names the instance (default "in.pellary.dealer.desktop")
//   SI_RECORD      file that gets one JSON line per hand-over received
//   SI_READY       file created once this launch is the running instance
// A hand-over whose arguments include "--quit" ends the running instance after it is recorded.
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "shell/plugins/single_instance/launch.h"

namespace si = shell::single_instance;

namespace {

class MainLoop {
 public:
  void post(std::function<void()> task) {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    changed_.notify_one();
  }
  void quit() { quit_ = true; }
  void run() {
    while (!quit_) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !tasks_.empty(); });
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> tasks_;
  bool quit_ = false;  // main thread only
};

std::string env_or(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : fallback;
}

}  // namespace

int main() {
  const std::string record_path = env_or("SI_RECORD", "/dev/null");
  const std::thread::id main_thread = std::this_thread::get_id();
  MainLoop loop;

  auto running = si::become_running_instance_or_hand_over(
      si::instance_names(env_or("SI_IDENTIFIER", "in.pellary.dealer.desktop")),
      [&loop](std::function<void()> task) { loop.post(std::move(task)); },
      [&](si::Handover handover) {
        nlohmann::json line = {{"cwd", handover.working_directory},
                               {"args", handover.arguments},
                               {"main_thread", std::this_thread::get_id() == main_thread}};
        std::ofstream(record_path, std::ios::app) << line.dump() << '\n';
        const auto& args = handover.arguments;
        if (std::find(args.begin(), args.end(), "--quit") != args.end()) loop.quit();
      });
  if (!running) {
    std::fprintf(stderr, "%s\n", running.error().debug().c_str());
    return 2;
  }
  std::ofstream(env_or("SI_READY", "/dev/null")) << "ready\n";
  loop.run();
  return 0;
}

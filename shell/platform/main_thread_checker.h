// State that one thread owns: the thread that made it, which for the shell's state is the thread
// that runs the event loop. Nothing guards such state against other threads; a build with
// PELLARY_THREAD_CHECKS stops the process, naming the state, when another thread reaches it, and
// other builds check nothing.
#pragma once

#include <thread>

namespace shell {

class MainThreadChecker {
 public:
  // `what` names the state in the report; a text that lives as long as the program.
  explicit MainThreadChecker(const char* what) : what_(what), owner_(std::this_thread::get_id()) {}

  void check() const {
#if PELLARY_THREAD_CHECKS
    if (std::this_thread::get_id() != owner_) reached_from_another_thread(what_);
#else
    static_cast<void>(what_);
    static_cast<void>(owner_);
#endif
  }

 private:
  [[noreturn]] static void reached_from_another_thread(const char* what);

  const char* what_;
  std::thread::id owner_;
};

}  // namespace shell

/*
 * Stops the process with a message that names the state reached from the wrong thread.
 */
#include "shell/platform/main_thread_checker.h"

#include <string>

#include "shell/platform/fatal.h"

namespace shell {

void MainThreadChecker::reached_from_another_thread(const char* what) {
  fail_fast(std::string(what) + " is main-thread-only but was reached from another thread");
}

}  // namespace shell

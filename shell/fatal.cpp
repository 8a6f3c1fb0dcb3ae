/*
 * Writes the message to standard error and flushes it, then ends the process: on Windows by
 * fail-fast, elsewhere by std::abort.
 */
#include "shell/fatal.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#include <intrin.h>
#endif

namespace shell {

void fail_fast(std::string_view message) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
#ifdef _WIN32
  __fastfail(FAST_FAIL_FATAL_APP_EXIT);
#endif
  std::abort();
}

}  // namespace shell

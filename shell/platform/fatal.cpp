#include "shell/platform/fatal.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <intrin.h>
#include <windows.h>
#endif

namespace shell {

void fail_fast(std::string_view message) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
#if defined(_WIN32) && defined(__MINGW32__)
  // mingw-w64 has no __fastfail intrinsic: this is the instruction it stands for.
  __asm__ __volatile__("int $0x29" : : "c"(FAST_FAIL_FATAL_APP_EXIT) : "memory");
#elif defined(_WIN32)
  __fastfail(FAST_FAIL_FATAL_APP_EXIT);
#endif
  std::abort();
}

}  // namespace shell

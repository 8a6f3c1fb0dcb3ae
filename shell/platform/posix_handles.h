// Owners of POSIX handles.
#pragma once

#include <unistd.h>

#include "shell/platform/unique_handle.h"

namespace shell {

// A file descriptor: any negative value means none.
struct FdTraits {
  using Type = int;
  static int invalid() { return -1; }
  static bool is_invalid(int fd) { return fd < 0; }
  static void close(int fd) { ::close(fd); }
};

using UniqueFd = UniqueHandle<FdTraits>;

}  // namespace shell

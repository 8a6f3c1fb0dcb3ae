// The one way the process stops on a fatal error: the message on standard error, then the
// system's fail-fast (no unwinding, no exit handlers, no saved window state).
#pragma once

#include <string_view>

namespace shell {

[[noreturn]] void fail_fast(std::string_view message);

}  // namespace shell

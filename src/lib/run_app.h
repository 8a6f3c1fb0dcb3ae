// The program's entry and start-up routine: assemble the shell with its facilities, build the
// application context, build the shell, and hand the main thread to its event loop.
#pragma once

namespace app {

// Calls run_app and nothing else.
void program_main();

// Does not return: the process ends with the event loop's exit code, in the single-instance
// facility's set-up (a later launch), or by a fail-fast.
[[noreturn]] void run_app();

}  // namespace app

// Runs the stand-in's completions and events later, from the message loop of the thread that
// created the environment, as the real runtime does: never inside the host's own call.
#pragma once

#include <windows.h>

#include <functional>
#include <string_view>

namespace stand_in {

// Makes the calling thread the one the runtime's objects belong to (a message-only window on
// it receives the work). Called once, by the export.
bool adopt_calling_thread();

// False, with a "wrong-thread" log line naming `call`, when called from another thread.
bool on_owner_thread(std::string_view call);

// Runs `work` from the owner thread's message loop, after every work posted before it.
void post_later(std::function<void()> work);

// Calls `tick` from the owner thread's message loop every `milliseconds`.
void every(UINT milliseconds, std::function<void()> tick);

}  // namespace stand_in

// The first statement of every method the host may call.
#define STAND_IN_OWNER_THREAD(call)                                    \
  do {                                                                 \
    if (!::stand_in::on_owner_thread(call)) return RPC_E_WRONG_THREAD; \
  } while (false)

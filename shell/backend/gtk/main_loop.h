// Handing work to the thread that runs the GLib main loop.
#pragma once

#include <functional>

namespace shell::gtk {

// Queues `task` to run once on the main loop, after the events already queued. Safe from any
// thread; a task still queued when the process ends is dropped.
void post_to_main_loop(std::function<void()> task);

}  // namespace shell::gtk

// Plays the test's event script to the current web view, from the message loop.
#pragma once

namespace stand_in {

// Starts following the script file (once; later calls do nothing). The first page load calls it,
// so scripted events reach a web view whose host is ready for them.
void start_playback();

}  // namespace stand_in

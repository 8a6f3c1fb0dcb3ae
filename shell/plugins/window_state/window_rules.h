// How a saved state meets an open window: applying it, reading it, keeping it up to date.
#pragma once

#include <expected>
#include <vector>

#include "shell/backend/backend.h"
#include "shell/platform/error.h"
#include "shell/plugins/window_state/saved_state.h"

namespace shell::window_state {

// Whether a corner of the saved rectangle lies on `monitor` (left and top edges inside, right and
// bottom edges outside). Sums wrap around in 32-bit arithmetic, as the stored values may be
// anything a file held.
bool corner_on_monitor(const SavedState& state, const Monitor& monitor);

// Applies `state` step by step (decorations, position, size, maximized, full screen, show and
// focus), each step only for its flag; the first failing step ends it. The position is applied
// only when a corner of the saved rectangle lies on one of `monitors`; a window that is moved or
// resized is un-maximized first.
std::expected<void, Error> apply_state(BackendWindow& window, const SavedState& state,
                                       StateFlags flags, const std::vector<Monitor>& monitors);

// The window's current state for the flags set; other fields keep their empty-state values.
std::expected<SavedState, Error> read_state(const BackendWindow& window, StateFlags flags);

// Refreshes `state` from the window (on a close request and at save). Size and position are kept
// while the window is maximized or minimized, and an empty size never replaces a stored one. A
// failing query ends the update; fields stored before it keep their new values.
std::expected<void, Error> update_state(SavedState& state, const BackendWindow& window,
                                        StateFlags flags);

// Follows a resize or move of the window; other events, and a move to where the window already
// is, change nothing.
void follow_event(SavedState& state, const BackendWindow& window, const WindowEvent& event,
                  StateFlags flags);

}  // namespace shell::window_state

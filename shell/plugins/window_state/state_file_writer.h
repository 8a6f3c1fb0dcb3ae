// The saved window states as the file's text.
#pragma once

#include <string>

#include "shell/plugins/window_state/saved_state.h"

namespace shell::window_state {

// Pretty-printed JSON with two blanks per level, keys of each state in their fixed order, "{}"
// for no states and no line break after the last brace.
std::string format_saved_states(const StateCache& cache);

}  // namespace shell::window_state

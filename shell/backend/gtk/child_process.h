// Starting helper programs (xdg-open) without a shell and without waiting for them.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "shell/platform/error.h"

namespace shell::gtk {

// Starts the program `arguments[0]`, found through PATH, with the remaining arguments as they are.
// Returns once the program has started; the main loop reaps it when it ends.
std::expected<void, Error> spawn_detached(const std::vector<std::string>& arguments);

}  // namespace shell::gtk

// What the running program does when a later launch hands over: pass a sign-in link on to the
// page, then bring the window to the front.
#pragma once

#include <string>
#include <vector>

#include "shell/runtime/app_handle.h"

namespace app {

// `arguments`: the later launch's arguments, the program path first. `working_directory` is not
// used. Runs on the main thread; every error on the way is ignored.
void on_second_instance(const shell::AppHandle& app, std::vector<std::string> arguments,
                        std::string working_directory);

}  // namespace app

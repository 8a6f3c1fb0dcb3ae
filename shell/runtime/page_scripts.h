// The page API scripts that come with the shell and its facilities, for the application context.
#pragma once

#include "shell/runtime/context.h"

namespace shell {

// The core API (window.__SHELL__), then the deep-link, opener and window-state members, in the
// order they must run. The texts live as long as the program.
GlobalApiScripts page_api_scripts();

}  // namespace shell

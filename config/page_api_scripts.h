// The scripts that give pages the shell's global API object, in the order they must run: the
// core API, then the deep-link, opener and window-state members.
#pragma once

#include "shell/context.h"

namespace config {

shell::GlobalApiScripts page_api_scripts();

}  // namespace config

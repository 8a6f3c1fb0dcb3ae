// The program's permission catalogue: one manifest per core facility of the shell, one for the
// core facilities as a whole, and one each for the deep-link, opener and window-state plugins.
#pragma once

#include <string>
#include <string_view>

#include "shell/acl/catalogue.h"

namespace config {

shell::PermissionCatalogue build_permission_catalogue();

// The permission names of one command: "allow-"/"deny-" and the command with "_" turned to "-".
std::string allow_permission_name(std::string_view command);
std::string deny_permission_name(std::string_view command);

}  // namespace config

// The static grants for the window "main": local pages and pages of the built-in origin may call
// the commands of "core:default", "opener:default" and "deep-link:default".
#pragma once

#include <string>
#include <vector>

#include "shell/acl/access_table.h"
#include "shell/acl/capability.h"
#include "shell/acl/catalogue.h"

namespace config {

// The permission-set names granted to the window "main", in this order.
std::vector<std::string> main_window_permissions();

// The grants of the built-in access table, as a capability.
shell::RuntimeCapability main_window_capability();

// Resolves the main window's grants through `catalogue`, so the table and the catalogue cannot
// disagree. A failure is a broken invariant of the built-in data and stops the process.
shell::AccessTable build_access_table(const shell::PermissionCatalogue& catalogue);

}  // namespace config

// Turning a capability into grants: resolve its permission names through the catalogue and
// append the grants and scope values to the access table.
#pragma once

#include <expected>
#include <string>

#include "shell/acl/access_table.h"
#include "shell/acl/capability.h"
#include "shell/acl/catalogue.h"
#include "shell/platform/error.h"

namespace shell {

struct AppendOutcome {
  bool global_scopes_changed = false;
};

// Appends the capability's grants to the end of each command key's list (local grant first, then
// one per remote pattern) and its command-less scope values to the facility's global scope.
// Nothing is replaced or removed. On error (a name that does not resolve, a pattern that does not
// compile) the table is left untouched and the error says which.
std::expected<AppendOutcome, Error> append_capability(AccessTable& table,
                                                      const PermissionCatalogue& catalogue,
                                                      const RuntimeCapability& capability);

}  // namespace shell

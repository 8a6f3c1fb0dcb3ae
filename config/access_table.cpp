/*
 * Builds the static access table from a single capability for the main window. append_capability
 * resolves that capability's permission names against the catalogue, and unwrap_built_in stops the
 * process if any name fails to resolve.
 */
#include "config/access_table.h"

#include "config/app_url.h"
#include "config/fatal_parse.h"
#include "shell/acl/append_capability.h"

namespace config {

std::vector<std::string> main_window_permissions() {
  return {"core:default", "opener:default", "deep-link:default"};
}

shell::RuntimeCapability main_window_capability() {
  shell::RuntimeCapability capability;
  capability.identifier = "main-window";
  // The built-in root ends in "/", so appending "*" covers every path under that origin.
  capability.remote_urls = {std::string(DEFAULT_APP_URL) + "*"};
  // Setting `local` grants the same permissions to local pages, not only to the remote origin.
  capability.local = true;
  capability.windows = {std::string(MAIN_WINDOW_LABEL)};
  capability.permissions = main_window_permissions();
  return capability;
}

shell::AccessTable build_access_table(const shell::PermissionCatalogue& catalogue) {
  shell::AccessTable table;
  unwrap_built_in(shell::append_capability(table, catalogue, main_window_capability()));
  return table;
}

}  // namespace config

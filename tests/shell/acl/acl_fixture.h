// A small catalogue for access-control tests: facility "fx" with plain, denying, scoped,
// platform-bound and command-less permissions.
#pragma once

#include <string>
#include <vector>

#include "shell/acl/catalogue.h"

namespace shell::testing {

inline Permission permission(std::string id, std::vector<std::string> allowed,
                             std::vector<std::string> denied = {}) {
  Permission p;
  p.identifier = std::move(id);
  p.commands_allowed = std::move(allowed);
  p.commands_denied = std::move(denied);
  return p;
}

inline PermissionCatalogue fx_catalogue() {
  PermissionManifest fx;
  auto add = [&](Permission p) { fx.permissions.insert_or_assign(p.identifier, std::move(p)); };
  add(permission("allow-a", {"a"}));
  add(permission("allow-b", {"b"}));
  add(permission("deny-b", {}, {"b"}));
  Permission scoped = permission("allow-c", {"c"});
  scoped.scope_allowed = std::vector<nlohmann::json>{1, 2};
  add(scoped);
  Permission urls = permission("urls", {});
  urls.scope_allowed = std::vector<nlohmann::json>{{{"v", "x"}}};
  urls.scope_denied = std::vector<nlohmann::json>{{{"v", "y"}}};
  add(urls);
  Permission here = permission("allow-here", {"here"});
  here.platforms = std::vector<TargetPlatform>{current_platform()};
  add(here);
  Permission elsewhere = permission("allow-elsewhere", {"elsewhere"});
  elsewhere.platforms = std::vector<TargetPlatform>{current_platform() == TargetPlatform::Linux
                                                        ? TargetPlatform::Windows
                                                        : TargetPlatform::Linux};
  add(elsewhere);
  fx.default_set = PermissionSet{"default", "", {"allow-a", "urls"}};
  PermissionCatalogue catalogue;
  catalogue["fx"] = std::move(fx);
  return catalogue;
}

}  // namespace shell::testing

// A capability added while the program runs: which pages, in which windows, get which
// permissions.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/acl/catalogue.h"

namespace shell {

struct RuntimeCapability {
  std::string identifier;
  std::string description;
  std::vector<std::string> remote_urls;                  // URL Pattern constructor strings
  bool local = true;                                     // admit local pages too
  std::vector<std::string> windows;                      // window label patterns
  std::vector<std::string> webviews;                     // web view label patterns
  std::vector<std::string> permissions;                  // full permission and set names
  std::optional<std::vector<TargetPlatform>> platforms;  // absent: every platform
};

}  // namespace shell

#include "src/lib/runtime_capability.h"

#include "shell/web/url_pattern_parts.h"

namespace app {

std::string remote_pattern_for(const shell::web::Url& address) {
  std::string pattern = address.scheme();
  pattern += "://";
  // Escaped, so that a host the pattern syntax reads otherwise (the colons of an IPv6 address)
  // still names itself; for any other host the text is unchanged.
  pattern += shell::web::escape_pattern_string(address.host().value_or("localhost"));
  if (auto port = address.port()) pattern.append(":").append(std::to_string(*port));
  pattern += "/*";
  return pattern;
}

shell::RuntimeCapability test_address_capability(const shell::web::Url& address) {
  shell::RuntimeCapability capability;
  capability.identifier = std::string(TEST_ADDRESS_CAPABILITY);
  capability.description = "";
  capability.remote_urls = {remote_pattern_for(address)};
  capability.local = true;
  capability.windows = {"main"};
  capability.permissions = {"core:default", "opener:default", "deep-link:default"};
  return capability;
}

void add_runtime_capability(shell::CapabilityRegistry& registry, const shell::web::Url& address) {
  registry.add_capability(test_address_capability(address));
}

}  // namespace app

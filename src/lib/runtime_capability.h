// The capability that lets pages of an overriding address (PELLARY_URL) call the same page
// commands in the window "main" as pages of the built-in address.
#pragma once

#include <string>

#include "shell/acl/capability.h"
#include "shell/acl/capability_registry.h"
#include "shell/web/url.h"

namespace app {

inline constexpr std::string_view TEST_ADDRESS_CAPABILITY = "test-address";

// scheme "://" host (or "localhost") [":" explicit port] "/*"
std::string remote_pattern_for(const shell::web::Url& address);

shell::RuntimeCapability test_address_capability(const shell::web::Url& address);

void add_runtime_capability(shell::CapabilityRegistry& registry, const shell::web::Url& address);

}  // namespace app

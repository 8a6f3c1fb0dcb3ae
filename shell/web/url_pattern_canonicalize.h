// URL Pattern's canonicalization callbacks: each runs one component through the URL parser (or
// the URL setter's percent-encoding), so that patterns and inputs meet in the same form
// (https://urlpattern.spec.whatwg.org/#canon-encoding-callbacks).
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "shell/web/parse_error.h"

namespace shell::web {

using Canonical = std::expected<std::string, ParseError>;

Canonical canonicalize_protocol(std::string_view value);
Canonical canonicalize_username(std::string_view value);
Canonical canonicalize_password(std::string_view value);
Canonical canonicalize_hostname(std::string_view value);
Canonical canonicalize_ipv6_hostname(std::string_view value);
// `protocol` decides which port is the default one and so is dropped.
Canonical canonicalize_port(std::string_view value, std::string_view protocol = {});
Canonical canonicalize_pathname(std::string_view value);
Canonical canonicalize_opaque_pathname(std::string_view value);
Canonical canonicalize_search(std::string_view value);
Canonical canonicalize_hash(std::string_view value);

}  // namespace shell::web

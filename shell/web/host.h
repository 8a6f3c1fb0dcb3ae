// Host parsing by the URL Standard (https://url.spec.whatwg.org/#host-parsing).
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "shell/web/url.h"

namespace shell::web {

// Whether the host belongs to a URL that is not special, whose host is then opaque.
enum class OpaqueHost { No, Yes };

// https://url.spec.whatwg.org/#concept-host-parser; `input` is UTF-8 and may be
// percent-encoded. The result is kept serialized.
std::expected<Host, ParseError> parse_host(std::string_view input,
                                           OpaqueHost opaque = OpaqueHost::No);

// https://url.spec.whatwg.org/#concept-domain-to-ascii with beStrict false.
std::expected<std::string, ParseError> domain_to_ascii(std::string_view domain);

// https://url.spec.whatwg.org/#concept-opaque-host-parser
std::expected<std::string, ParseError> parse_opaque_host(std::string_view input);

// https://url.spec.whatwg.org/#forbidden-host-code-point
bool is_forbidden_host_code_point(char c);
// https://url.spec.whatwg.org/#forbidden-domain-code-point
bool is_forbidden_domain_code_point(char c);

}  // namespace shell::web

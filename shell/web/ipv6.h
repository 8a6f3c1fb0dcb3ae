// IPv6 hosts by the URL Standard (https://url.spec.whatwg.org/#concept-ipv6).
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "shell/web/parse_error.h"

namespace shell::web {

using Ipv6Address = std::array<std::uint16_t, 8>;

// https://url.spec.whatwg.org/#concept-ipv6-parser: the text between the brackets, with "::"
// compression and an optional embedded dotted IPv4 address at the end.
std::expected<Ipv6Address, ParseError> parse_ipv6(std::string_view input);

// https://url.spec.whatwg.org/#concept-ipv6-serializer, without the brackets.
std::string serialize_ipv6(const Ipv6Address& address);

}  // namespace shell::web

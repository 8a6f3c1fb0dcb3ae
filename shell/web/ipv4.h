// IPv4 hosts by the URL Standard (https://url.spec.whatwg.org/#concept-ipv4).
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "shell/web/parse_error.h"

namespace shell::web {

// https://url.spec.whatwg.org/#ends-in-a-number-checker
bool ends_in_a_number(std::string_view input);

// https://url.spec.whatwg.org/#concept-ipv4-parser: one to four parts, each decimal, octal
// ("0" prefix) or hexadecimal ("0x" prefix); the last part fills the remaining bytes.
std::expected<std::uint32_t, ParseError> parse_ipv4(std::string_view input);

// https://url.spec.whatwg.org/#concept-ipv4-serializer
std::string serialize_ipv4(std::uint32_t address);

}  // namespace shell::web

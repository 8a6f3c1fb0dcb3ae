#include "shell/web/host.h"

#include <algorithm>

#include "shell/web/idna.h"
#include "shell/web/ipv4.h"
#include "shell/web/ipv6.h"
#include "shell/web/percent_encoding.h"
#include "shell/web/utf.h"

namespace shell::web {
namespace {

char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool is_forbidden_host_code_point(char c) {
  switch (c) {
    case '\0':
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

bool is_forbidden_domain_code_point(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return is_forbidden_host_code_point(c) || byte <= 0x1F || c == '%' || byte == 0x7F;
}

// https://url.spec.whatwg.org/#concept-domain-to-ascii
std::expected<std::string, ParseError> domain_to_ascii(std::string_view domain) {
  std::string result;
  if (is_ascii(domain)) {
    // 1. An ASCII domain only needs lower-casing; its "xn--" labels are taken as they are.
    result.resize(domain.size());
    std::ranges::transform(domain, result.begin(), ascii_lower);
  } else {
    // 1-2. UTS #46 ToASCII for the rest.
    auto converted = uts46_to_ascii(domain);
    if (!converted) return std::unexpected(ParseError{"invalid international domain name"});
    result = std::move(*converted);
  }
  // 3. Nothing left.
  if (result.empty()) return std::unexpected(ParseError{"invalid international domain name"});
  // 4. No forbidden domain code points.
  if (std::ranges::any_of(result, is_forbidden_domain_code_point)) {
    return std::unexpected(ParseError{"invalid domain character"});
  }
  return result;
}

// https://url.spec.whatwg.org/#concept-opaque-host-parser
std::expected<std::string, ParseError> parse_opaque_host(std::string_view input) {
  // 1. Forbidden host code points fail; 2-3 are validation errors only.
  if (std::ranges::any_of(input, is_forbidden_host_code_point)) {
    return std::unexpected(ParseError{"invalid host character"});
  }
  // 4.
  return percent_encode(input, PercentEncodeSet::C0Control);
}

// https://url.spec.whatwg.org/#concept-host-parser
std::expected<Host, ParseError> parse_host(std::string_view input, OpaqueHost opaque) {
  // 1. "[...]" is an IPv6 address.
  if (input.starts_with('[')) {
    if (!input.ends_with(']') || input.size() < 2) {
      return std::unexpected(ParseError{"invalid IPv6 address"});
    }
    auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::unexpected(address.error());
    return Host{Host::Kind::Ipv6, "[" + serialize_ipv6(*address) + "]"};
  }
  // 2. Hosts of URLs that are not special are opaque.
  if (opaque == OpaqueHost::Yes) {
    auto host = parse_opaque_host(input);
    if (!host) return std::unexpected(host.error());
    const Host::Kind kind = host->empty() ? Host::Kind::Empty : Host::Kind::Opaque;
    return Host{kind, std::move(*host)};
  }
  // 3. The callers rule out the empty string.
  if (input.empty()) return std::unexpected(ParseError{"empty host"});
  // 4. Percent-decode, then UTF-8 decode without BOM (ill-formed bytes become U+FFFD).
  const std::string domain = utf8_sanitize(percent_decode(input));
  // 5-6.
  auto ascii_domain = domain_to_ascii(domain);
  if (!ascii_domain) return std::unexpected(ascii_domain.error());
  // 7. A domain whose last label is a number is an IPv4 address.
  if (ends_in_a_number(*ascii_domain)) {
    auto address = parse_ipv4(*ascii_domain);
    if (!address) return std::unexpected(address.error());
    return Host{Host::Kind::Ipv4, serialize_ipv4(*address)};
  }
  // 8.
  return Host{Host::Kind::Domain, std::move(*ascii_domain)};
}

}  // namespace shell::web

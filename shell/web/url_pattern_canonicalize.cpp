/*
 * Canonicalizes one URL pattern component at a time by running the value through the URL parser
 * and reading the part back out. The protocol is parsed as a whole dummy URL; the other parsed
 * parts use a state override on a Url, which is first given a scheme, an opaque path, a query or a
 * fragment where that state needs one. Every function returns "" for an empty value without
 * parsing. A parse failure becomes an error that names the component, the value and the parser's
 * message. Username and password are only percent-encoded with the userinfo set, and IPv6
 * hostnames are checked character by character.
 */
#include "shell/web/url_pattern_canonicalize.h"

#include "shell/web/percent_encoding.h"
#include "shell/web/url.h"

namespace shell::web {
namespace {

// For component "port", value "99999" and the port state's message, the text is: invalid port
// "99999": invalid port number.
std::unexpected<ParseError> invalid(std::string_view component, std::string_view value,
                                    const ParseError& error) {
  return std::unexpected(ParseError{"invalid " + std::string(component) + " \"" +
                                    std::string(value) + "\": " + error.message});
}

}  // namespace

// https://urlpattern.spec.whatwg.org/#canonicalize-a-protocol
Canonical canonicalize_protocol(std::string_view value) {
  // 1.
  if (value.empty()) return std::string();
  // 2-4. A whole URL, since a scheme override could not turn an empty record special.
  auto dummy = Url::parse(std::string(value) + "://dummy.test");
  if (!dummy) return invalid("protocol", value, dummy.error());
  // 5.
  return dummy->scheme();
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-username
Canonical canonicalize_username(std::string_view value) {
  // 1-4. https://url.spec.whatwg.org/#set-the-username
  return percent_encode(value, PercentEncodeSet::Userinfo);
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-password
Canonical canonicalize_password(std::string_view value) {
  // 1-4. https://url.spec.whatwg.org/#set-the-password
  return percent_encode(value, PercentEncodeSet::Userinfo);
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-hostname
Canonical canonicalize_hostname(std::string_view value) {
  // 1.
  if (value.empty()) return std::string();
  // 2. The dummy URL is special, so that hosts get the domain rules (IDNA, forbidden code
  // points) as the hosts of the web addresses this is matched against do; an empty record would
  // only percent-encode them as opaque hosts.
  Url dummy;
  dummy.set_scheme("https");
  // 3-5.
  if (auto parsed = Url::parse_with_state_override(value, dummy, UrlParserState::Hostname);
      !parsed) {
    // Under the Hostname override, host_state rejects a ":" outside brackets, so "example.com:80"
    // is an error rather than a host and a port.
    return invalid("hostname", value, parsed.error());
  }
  // 6.
  return dummy.host().value_or(std::string());
}

// https://urlpattern.spec.whatwg.org/#canonicalize-an-ipv6-hostname
Canonical canonicalize_ipv6_hostname(std::string_view value) {
  // 1-2. Hex digits, "[", "]" and ":" only, lower-cased.
  std::string result;
  for (const char c : value) {
    // Any other character fails, including a letter past "f". So "[::1]" passes, "[::g]" is an
    // error, and upper-case hex letters are lowered, so "[ABCD::1]" becomes "[abcd::1]".
    if (!is_ascii_hex_digit(c) && c != '[' && c != ']' && c != ':') {
      return std::unexpected(ParseError{"invalid IPv6 hostname \"" + std::string(value) + "\""});
    }
    result += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  // 3.
  return result;
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-port
Canonical canonicalize_port(std::string_view value, std::string_view protocol) {
  // 1.
  if (value.empty()) return std::string();
  // 2-3.
  Url dummy;
  // The protocol sets the default port that port_state drops. With "https", "443" gives "" while
  // "0080" gives "80", since the port state drops leading zeros.
  dummy.set_scheme(std::string(protocol));
  // 4-5.
  if (auto parsed = Url::parse_with_state_override(value, dummy, UrlParserState::Port); !parsed) {
    return invalid("port", value, parsed.error());
  }
  // 6.
  const auto port = dummy.port();
  return port ? std::to_string(*port) : std::string();
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-pathname
Canonical canonicalize_pathname(std::string_view value) {
  // 1.
  if (value.empty()) return std::string();
  // 2-4. A relative value gets a "/-" in front so that the parser keeps its first segment.
  const bool leading_slash = value.front() == '/';
  // For example, "a/../b" becomes "/-a/../b". The path state resolves that to the segments "-" and
  // "b", so the path is "/-/b", and removing the two added characters gives "/b".
  const std::string modified = (leading_slash ? "" : "/-") + std::string(value);
  // 5-7.
  Url dummy;
  if (auto parsed = Url::parse_with_state_override(modified, dummy, UrlParserState::PathStart);
      !parsed) {
    return invalid("pathname", value, parsed.error());
  }
  // 8-10.
  std::string result = dummy.path();
  if (!leading_slash) result.erase(0, 2);
  return result;
}

// https://urlpattern.spec.whatwg.org/#canonicalize-an-opaque-pathname
Canonical canonicalize_opaque_pathname(std::string_view value) {
  // 1.
  if (value.empty()) return std::string();
  // 2.
  Url dummy;
  // The dummy starts with an empty opaque path, and the value is parsed in the opaque path state,
  // where other characters are encoded with the C0 control set.
  dummy.set_opaque_path(std::string());
  // 3-4.
  if (auto parsed = Url::parse_with_state_override(value, dummy, UrlParserState::OpaquePath);
      !parsed) {
    return invalid("pathname", value, parsed.error());
  }
  // 5.
  return dummy.path();
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-search
Canonical canonicalize_search(std::string_view value) {
  // 1.
  if (value.empty()) return std::string();
  // 2.
  Url dummy;
  // The query starts as "" so the result is the parsed text rather than absent. Under the override
  // the query state takes "#" as an ordinary character, and the dummy is not special, so the plain
  // query set applies.
  dummy.set_query(std::string());
  // 3-4.
  if (auto parsed = Url::parse_with_state_override(value, dummy, UrlParserState::Query); !parsed) {
    return invalid("search", value, parsed.error());
  }
  // 5.
  return dummy.query().value_or(std::string());
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-hash
Canonical canonicalize_hash(std::string_view value) {
  // 1.
  if (value.empty()) return std::string();
  // 2.
  Url dummy;
  // The fragment state encodes each character with the fragment set up to the end of the value.
  dummy.set_fragment(std::string());
  // 3-4.
  if (auto parsed = Url::parse_with_state_override(value, dummy, UrlParserState::Fragment);
      !parsed) {
    return invalid("hash", value, parsed.error());
  }
  // 5.
  return dummy.fragment().value_or(std::string());
}

}  // namespace shell::web

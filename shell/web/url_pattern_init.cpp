/*
 * Builds the UrlPatternInit that a pattern is compiled from or an input is matched against. It
 * starts from `defaults` with the base URL removed. If a base URL is given, it fills from that URL
 * the components the init leaves out, by the rules at each step. Given components are then
 * processed by InitType: pattern text is kept as written, apart from a trailing ":" on the
 * protocol and a leading "?" or "#". Other types run through the canonicalization callbacks, and
 * the first failing step's ParseError is returned.
 */
#include "shell/web/url_pattern_init.h"

#include <initializer_list>

#include "shell/web/url.h"
#include "shell/web/url_pattern_canonicalize.h"
#include "shell/web/url_pattern_parts.h"

namespace shell::web {
namespace {

using Member = std::optional<std::string> UrlPatternInit::*;

// A member counts as given whenever it is engaged, even when it holds an empty string.
bool contains_none_of(const UrlPatternInit& init, std::initializer_list<Member> members) {
  for (const Member member : members) {
    if (init.*member) return false;
  }
  return true;
}

// https://urlpattern.spec.whatwg.org/#process-a-base-url-string
std::string process_base_url_string(std::string_view input, InitType type) {
  // 1-3. A base URL's text becomes a pattern that matches it literally.
  if (type != InitType::Pattern) return std::string(input);
  // Escaping makes pattern syntax such as ":" or "*" in the base's text match itself.
  return escape_pattern_string(input);
}

// https://urlpattern.spec.whatwg.org/#is-an-absolute-pathname
bool is_absolute_pathname(std::string_view input, InitType type) {
  // 1-2.
  if (input.empty()) return false;
  if (input[0] == '/') return true;
  // 3-4.
  if (type == InitType::Url) return false;
  // Only pattern text may start its slash with a backslash or a "{", as in "\/a" or "{/a}".
  if (input.size() < 2) return false;
  // 5-7. An escaped slash or a group starting with one.
  return (input[0] == '\\' || input[0] == '{') && input[1] == '/';
}

using Processed = std::expected<std::string, ParseError>;

// https://urlpattern.spec.whatwg.org/#process-protocol-for-init
Processed process_protocol(std::string_view value, InitType type) {
  // 1.
  if (value.ends_with(':')) value.remove_suffix(1);
  // 2-3.
  if (type == InitType::Pattern) return std::string(value);
  return canonicalize_protocol(value);
}

// https://urlpattern.spec.whatwg.org/#process-username-for-init (and the same for the
// password and the hostname)
Processed process_plain(std::string_view value, InitType type,
                        Processed (*canonicalize)(std::string_view)) {
  if (type == InitType::Pattern) return std::string(value);
  return canonicalize(value);
}

// https://urlpattern.spec.whatwg.org/#process-port-for-init
Processed process_port(std::string_view port, std::string_view protocol, InitType type) {
  if (type == InitType::Pattern) return std::string(port);
  // `protocol` lets the scheme's default port be dropped, e.g. "443" with "https".
  return canonicalize_port(port, protocol);
}

// https://urlpattern.spec.whatwg.org/#process-pathname-for-init
Processed process_pathname(std::string_view pathname, std::string_view protocol, InitType type) {
  // 1.
  if (type == InitType::Pattern) return std::string(pathname);
  // 2. Special and unknown protocols have hierarchical paths.
  if (protocol.empty() || is_special_scheme(protocol)) return canonicalize_pathname(pathname);
  // 3.
  return canonicalize_opaque_pathname(pathname);
}

// https://urlpattern.spec.whatwg.org/#process-search-for-init
Processed process_search(std::string_view value, InitType type) {
  // 1.
  if (value.starts_with('?')) value.remove_prefix(1);
  // 2-3.
  if (type == InitType::Pattern) return std::string(value);
  return canonicalize_search(value);
}

// https://urlpattern.spec.whatwg.org/#process-hash-for-init
Processed process_hash(std::string_view value, InitType type) {
  // 1.
  if (value.starts_with('#')) value.remove_prefix(1);
  // 2-3.
  if (type == InitType::Pattern) return std::string(value);
  return canonicalize_hash(value);
}

// Stores a processed value, or hands on its error.
bool assign(std::optional<std::string>& target, Processed value, ParseError& error) {
  // On failure the target keeps its earlier value and only `error` is written.
  if (!value) {
    error = value.error();
    return false;
  }
  target = std::move(*value);
  return true;
}

}  // namespace

// https://urlpattern.spec.whatwg.org/#process-a-urlpatterninit
std::expected<UrlPatternInit, ParseError> process_url_pattern_init(const UrlPatternInit& init,
                                                                   InitType type,
                                                                   const UrlPatternInit& defaults) {
  // 1-2.
  UrlPatternInit result = defaults;
  // Only the base URL is cleared from the defaults, so the result never carries one.
  result.base_url.reset();
  // 3-4. Components before the first one given come from the base URL.
  std::optional<Url> base_url;
  // With only a pathname given, the protocol, credentials, hostname and port still come from the
  // base, but search and hash do not, since each later component is inherited only while nothing
  // before it was given.
  if (init.base_url) {
    auto parsed = Url::parse(*init.base_url);
    if (!parsed) {
      return std::unexpected(
          ParseError{"invalid base URL \"" + *init.base_url + "\": " + parsed.error().message});
    }
    base_url = std::move(*parsed);
    const Url& base = *base_url;
    using I = UrlPatternInit;
    // 4.3.
    if (!init.protocol) result.protocol = process_base_url_string(base.scheme(), type);
    // 4.4-4.5. Credentials are inherited only by inputs, never by patterns.
    if (type != InitType::Pattern &&
        contains_none_of(init, {&I::protocol, &I::hostname, &I::port, &I::username})) {
      result.username = process_base_url_string(base.username(), type);
    }
    if (type != InitType::Pattern && contains_none_of(init, {&I::protocol, &I::hostname, &I::port,
                                                             &I::username, &I::password})) {
      result.password = process_base_url_string(base.password(), type);
    }
    // 4.6.
    if (contains_none_of(init, {&I::protocol, &I::hostname})) {
      // A base without a host contributes an empty hostname, not an absent one.
      result.hostname = process_base_url_string(base.host().value_or(std::string()), type);
    }
    // 4.7.
    if (contains_none_of(init, {&I::protocol, &I::hostname, &I::port})) {
      // The port is kept as digits without escaping; a base without a port gives "".
      result.port = base.port() ? std::to_string(*base.port()) : std::string();
    }
    // 4.8.
    if (contains_none_of(init, {&I::protocol, &I::hostname, &I::port, &I::pathname})) {
      result.pathname = process_base_url_string(base.path(), type);
    }
    // 4.9.
    if (contains_none_of(init, {&I::protocol, &I::hostname, &I::port, &I::pathname, &I::search})) {
      result.search = process_base_url_string(base.query().value_or(std::string()), type);
    }
    // 4.10.
    if (contains_none_of(
            init, {&I::protocol, &I::hostname, &I::port, &I::pathname, &I::search, &I::hash})) {
      result.hash = process_base_url_string(base.fragment().value_or(std::string()), type);
    }
  }
  // 5-9. The components given.
  ParseError error;
  // Protocol goes first so that the port and pathname steps below see the processed protocol.
  if (init.protocol && !assign(result.protocol, process_protocol(*init.protocol, type), error)) {
    return std::unexpected(error);
  }
  if (init.username &&
      !assign(result.username, process_plain(*init.username, type, canonicalize_username), error)) {
    return std::unexpected(error);
  }
  if (init.password &&
      !assign(result.password, process_plain(*init.password, type, canonicalize_password), error)) {
    return std::unexpected(error);
  }
  if (init.hostname &&
      !assign(result.hostname, process_plain(*init.hostname, type, canonicalize_hostname), error)) {
    return std::unexpected(error);
  }
  if (init.port &&
      !assign(result.port, process_port(*init.port, result.protocol.value_or(""), type), error)) {
    return std::unexpected(error);
  }
  // 10. A relative pathname is resolved against the base URL's path.
  if (init.pathname) {
    std::string pathname = *init.pathname;
    // For base path "/a/b" and pathname "c" the result is "/a/c": what follows the base's last "/"
    // is replaced; an opaque base path or one without "/" leaves the pathname alone.
    if (base_url && !base_url->has_opaque_path() && !is_absolute_pathname(pathname, type)) {
      // For patterns the base path is escaped before joining, so its text stays literal.
      const std::string base_path = process_base_url_string(base_url->path(), type);
      const std::size_t slash = base_path.rfind('/');
      if (slash != std::string::npos) pathname = base_path.substr(0, slash + 1) + pathname;
    }
    if (!assign(result.pathname, process_pathname(pathname, result.protocol.value_or(""), type),
                error)) {
      return std::unexpected(error);
    }
  }
  // 11-12.
  if (init.search && !assign(result.search, process_search(*init.search, type), error)) {
    return std::unexpected(error);
  }
  // Search and hash lose any leading "?" or "#" in their process steps before being stored.
  if (init.hash && !assign(result.hash, process_hash(*init.hash, type), error)) {
    return std::unexpected(error);
  }
  // 13.
  return result;
}

}  // namespace shell::web

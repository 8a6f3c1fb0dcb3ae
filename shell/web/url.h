// URL records, parsing and serialization by the URL Standard (https://url.spec.whatwg.org).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "shell/web/parse_error.h"

namespace shell::web {

// https://url.spec.whatwg.org/#concept-host: a domain, an IPv4 or IPv6 address, an opaque host
// or the empty host, kept in its serialized form.
struct Host {
  enum class Kind { Domain, Ipv4, Ipv6, Opaque, Empty };
  Kind kind = Kind::Empty;
  std::string serialized;  // IPv6 with its brackets
  friend bool operator==(const Host&, const Host&) = default;
};

// https://url.spec.whatwg.org/#concept-origin
struct Origin {
  bool opaque = true;
  std::string scheme;
  std::string host;  // serialized
  std::optional<std::uint16_t> port;
  // https://html.spec.whatwg.org/multipage/browsers.html#ascii-serialisation-of-an-origin
  std::string serialize() const;
  friend bool operator==(const Origin&, const Origin&) = default;
};

// The states of the basic URL parser, exposed for the callers that need a state override
// (URL Pattern's canonicalization).
enum class UrlParserState {
  SchemeStart,
  Scheme,
  NoScheme,
  SpecialRelativeOrAuthority,
  PathOrAuthority,
  Relative,
  RelativeSlash,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  Authority,
  Host,
  Hostname,
  Port,
  File,
  FileSlash,
  FileHost,
  PathStart,
  Path,
  OpaquePath,
  Query,
  Fragment,
};

// https://url.spec.whatwg.org/#concept-url
class Url {
 public:
  // https://url.spec.whatwg.org/#concept-url-parser (no encoding override).
  static std::expected<Url, ParseError> parse(std::string_view input, const Url* base = nullptr);

  // https://url.spec.whatwg.org/#concept-basic-url-parser with `url` and a state override.
  // Like the standard, it changes `url` in place and may have changed it when it fails (e.g.
  // the host override sets the host before a bad port fails); failure returns the error. Where
  // the standard "returns" without failing (e.g. a scheme override that would switch between
  // special and not special), the result is success. The input is not trimmed.
  static std::expected<void, ParseError> parse_with_state_override(std::string_view input, Url& url,
                                                                   UrlParserState state_override);

  std::string href() const;  // https://url.spec.whatwg.org/#concept-url-serializer
  std::string href_without_fragment() const;

  const std::string& scheme() const { return scheme_; }
  const std::string& username() const { return username_; }
  const std::string& password() const { return password_; }
  const std::optional<Host>& host_record() const { return host_; }
  // The serialized host, or nothing when the URL has no host.
  std::optional<std::string> host() const;
  // The explicit port; the parser drops a port that equals the scheme's default.
  std::optional<std::uint16_t> port() const { return port_; }
  std::optional<std::uint16_t> port_or_default() const;
  bool has_opaque_path() const { return std::holds_alternative<std::string>(path_); }
  std::string path() const;  // https://url.spec.whatwg.org/#url-path-serializer
  const std::vector<std::string>* path_segments() const {
    return std::get_if<std::vector<std::string>>(&path_);
  }
  const std::optional<std::string>& query() const { return query_; }
  const std::optional<std::string>& fragment() const { return fragment_; }
  bool is_special() const;
  // https://url.spec.whatwg.org/#include-credentials
  bool includes_credentials() const { return !username_.empty() || !password_.empty(); }
  Origin origin() const;

  // Setters for URL records built piece by piece (URL Pattern); they store values as given.
  void set_scheme(std::string value) { scheme_ = std::move(value); }
  void set_username(std::string value) { username_ = std::move(value); }
  void set_password(std::string value) { password_ = std::move(value); }
  void set_host(std::optional<Host> value) { host_ = std::move(value); }
  void set_port(std::optional<std::uint16_t> value) { port_ = value; }
  void set_opaque_path(std::string value) { path_ = std::move(value); }
  void set_path_segments(std::vector<std::string> value) { path_ = std::move(value); }
  void set_query(std::optional<std::string> value) { query_ = std::move(value); }
  void set_fragment(std::optional<std::string> value) { fragment_ = std::move(value); }

  friend bool operator==(const Url&, const Url&) = default;

 private:
  friend class UrlParser;
  std::string scheme_;
  std::string username_;
  std::string password_;
  std::optional<Host> host_;
  std::optional<std::uint16_t> port_;
  std::variant<std::vector<std::string>, std::string> path_;  // segments, or an opaque path
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

// https://url.spec.whatwg.org/#special-scheme and its default port.
bool is_special_scheme(std::string_view scheme);
std::optional<std::uint16_t> default_port(std::string_view scheme);

}  // namespace shell::web

// URL Pattern (https://urlpattern.spec.whatwg.org): patterns over the eight components of a URL,
// compiled once and then tested against URLs.
//
// Typical use, a grant for every page of one origin:
//
//   auto init = parse_constructor_string("https://dealer.pellary.in/*");  // components as written
//   if (!init->search || init->search->empty()) init->search = "*";       // widen what was left
//   if (!init->hash || init->hash->empty()) init->hash = "*";             // out or empty
//   if (!init->pathname || init->pathname->empty() || *init->pathname == "/") {
//     init->pathname = "*";                                                // any path
//   }
//   auto pattern = UrlPattern::create(*init);                             // compile
//   bool allowed = pattern->test(page_url);                               // a shell::web::Url
//
// A component that is absent from the init compiles as "*" (except that a constructor string
// fills in the components before the one it ends in, see parse_constructor_string). Copies of a
// UrlPattern share the compiled form, which is immutable: testing from several threads is safe.
// A component pattern of "*", of plain text, or of plain text then "*" (such as "/*") is matched
// without the regex engine, so testing an origin pattern like the one above costs a few string
// compares.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/web/parse_error.h"

namespace shell::web {

class Url;

// https://urlpattern.spec.whatwg.org/#dictdef-urlpatterninit: absent and empty components are
// different things (absent usually means "*").
struct UrlPatternInit {
  std::optional<std::string> protocol;
  std::optional<std::string> username;
  std::optional<std::string> password;
  std::optional<std::string> hostname;
  std::optional<std::string> port;
  std::optional<std::string> pathname;
  std::optional<std::string> search;
  std::optional<std::string> hash;
  std::optional<std::string> base_url;
  friend bool operator==(const UrlPatternInit&, const UrlPatternInit&) = default;
};

// https://urlpattern.spec.whatwg.org/#dictdef-urlpatternoptions
struct UrlPatternOptions {
  bool ignore_case = false;  // for pathname, search and hash
};

// https://urlpattern.spec.whatwg.org/#dictdef-urlpatterncomponentresult: the component's input
// and its groups by name in pattern order (unnamed groups are "0", "1", ...); a group that took
// no part in the match has no value.
struct UrlPatternComponentResult {
  std::string input;
  std::vector<std::pair<std::string, std::optional<std::string>>> groups;
  friend bool operator==(const UrlPatternComponentResult&,
                         const UrlPatternComponentResult&) = default;
};

// https://urlpattern.spec.whatwg.org/#dictdef-urlpatternresult (without the inputs)
struct UrlPatternResult {
  UrlPatternComponentResult protocol;
  UrlPatternComponentResult username;
  UrlPatternComponentResult password;
  UrlPatternComponentResult hostname;
  UrlPatternComponentResult port;
  UrlPatternComponentResult pathname;
  UrlPatternComponentResult search;
  UrlPatternComponentResult hash;
};

// https://urlpattern.spec.whatwg.org/#parse-a-constructor-string: splits "https://host:port/path?
// query#hash" (with pattern syntax in any part) into its components. Components before the
// last one written get a value ("" when not written, e.g. the port of "https://h/*"); those after
// it stay absent. Input that is not well-formed UTF-8 has its bad bytes replaced by U+FFFD.
std::expected<UrlPatternInit, ParseError> parse_constructor_string(std::string_view input);

class UrlPattern {
 public:
  // https://urlpattern.spec.whatwg.org/#url-pattern-create from a constructor string; `base`
  // is required when the string has no protocol.
  static std::expected<UrlPattern, ParseError> create(std::string_view constructor_string,
                                                      std::optional<std::string_view> base = {},
                                                      UrlPatternOptions options = {});
  // The same from components; init.base_url fills the components that are absent.
  static std::expected<UrlPattern, ParseError> create(const UrlPatternInit& init,
                                                      UrlPatternOptions options = {});

  // https://urlpattern.spec.whatwg.org/#url-pattern-match. An input that does not parse, or
  // whose components do not canonicalize, matches nothing.
  std::optional<UrlPatternResult> exec(const Url& url) const;
  std::optional<UrlPatternResult> exec(std::string_view url,
                                       std::optional<std::string_view> base = {}) const;
  std::optional<UrlPatternResult> exec(const UrlPatternInit& input) const;
  bool test(const Url& url) const;
  bool test(std::string_view url, std::optional<std::string_view> base = {}) const;
  bool test(const UrlPatternInit& input) const;

  // The normalized pattern string of each component; the references live as long as any copy.
  const std::string& protocol() const;
  const std::string& username() const;
  const std::string& password() const;
  const std::string& hostname() const;
  const std::string& port() const;
  const std::string& pathname() const;
  const std::string& search() const;
  const std::string& hash() const;
  // https://urlpattern.spec.whatwg.org/#dom-urlpattern-hasregexpgroups
  bool has_regexp_groups() const;

  struct Compiled;

 private:
  explicit UrlPattern(std::shared_ptr<const Compiled> compiled) : compiled_(std::move(compiled)) {}
  std::shared_ptr<const Compiled> compiled_;
};

}  // namespace shell::web

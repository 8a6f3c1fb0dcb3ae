/*
 * Builds URL patterns from a constructor string or from components, then matches URLs against
 * them. Creation runs every component through UTF-8 sanitizing and process_url_pattern_init, turns
 * each absent one into "*", and compiles all eight with their own canonicalizer and options. The
 * result is one Compiled record that every copy of the pattern shares through a shared_ptr to
 * const. Matching first turns the input into eight texts in protocol-to-hash order; the input may
 * be a Url, a string parsed against an optional base, or an init. Each component then runs over
 * its own text, and the first one that fails makes the whole match fail. exec collects each
 * component's groups, while test only asks for a yes or no.
 */
#include "shell/web/url_pattern.h"

#include <array>
#include <charconv>

#include "shell/web/url.h"
#include "shell/web/url_pattern_canonicalize.h"
#include "shell/web/url_pattern_component.h"
#include "shell/web/url_pattern_init.h"
#include "shell/web/utf.h"

namespace shell::web {

// The field order is the order that components_of, ComponentTexts and the outputs array in
// match_texts all follow. Reordering one of them without the others pairs a component with the
// wrong text.
struct UrlPattern::Compiled {
  Component protocol;
  Component username;
  Component password;
  Component hostname;
  Component port;
  Component pathname;
  Component search;
  Component hash;
};

namespace {

// The eight components of a URL as text, in the order of the compiled components.
using ComponentTexts = std::array<std::string, 8>;

// Copies every component and the base URL through utf8_sanitize but keeps absent ones absent, so
// the later rule that absent means "*" still sees them.
UrlPatternInit sanitized(const UrlPatternInit& init) {
  UrlPatternInit out;
  const auto copy = [](const std::optional<std::string>& value) -> std::optional<std::string> {
    if (!value) return std::nullopt;
    return utf8_sanitize(*value);
  };
  out.protocol = copy(init.protocol);
  out.username = copy(init.username);
  out.password = copy(init.password);
  out.hostname = copy(init.hostname);
  out.port = copy(init.port);
  out.pathname = copy(init.pathname);
  out.search = copy(init.search);
  out.hash = copy(init.hash);
  out.base_url = copy(init.base_url);
  return out;
}

// https://urlpattern.spec.whatwg.org/#hostname-pattern-is-an-ipv6-address
bool hostname_pattern_is_an_ipv6_address(std::string_view input) {
  // 1-6.
  if (input.size() < 2) return false;
  // Only the first two characters decide. A leading "[" counts, and so does a "[" right after an
  // escaping "\" or an opening "{". So "{[" gives true and "a[" gives false, and input shorter
  // than two characters never counts, not even "[".
  if (input[0] == '[') return true;
  return (input[0] == '{' || input[0] == '\\') && input[1] == '[';
}

// Steps 5.4-5.11 of https://urlpattern.spec.whatwg.org/#url-pattern-match
ComponentTexts texts_of(const Url& url) {
  // An absent host, port, query or fragment becomes the empty string, so a component pattern of ""
  // matches a URL without that part. The port is written in decimal, so 8080 becomes "8080".
  return {url.scheme(),
          url.username(),
          url.password(),
          url.host().value_or(std::string()),
          url.port() ? std::to_string(*url.port()) : std::string(),
          url.path(),
          url.query().value_or(std::string()),
          url.fragment().value_or(std::string())};
}

// Steps 4.1-4.3 of https://urlpattern.spec.whatwg.org/#url-pattern-match
std::optional<ComponentTexts> texts_of(const UrlPatternInit& input) {
  // All eight components start as "" with no base URL; every one has a value afterwards, which is
  // what the dereferences below rely on.
  const UrlPatternInit empty{"", "", "", "", "", "", "", "", std::nullopt};
  auto applied = process_url_pattern_init(sanitized(input), InitType::Url, empty);
  // Input whose components fail to process is reported as no match rather than as an error.
  if (!applied) return std::nullopt;
  return ComponentTexts{*applied->protocol, *applied->username, *applied->password,
                        *applied->hostname, *applied->port,     *applied->pathname,
                        *applied->search,   *applied->hash};
}

// Steps 5.2 of https://urlpattern.spec.whatwg.org/#url-pattern-match
std::optional<Url> parse_input(std::string_view input, std::optional<std::string_view> base) {
  // A base that fails to parse makes the input unmatchable. Otherwise the input is parsed against
  // the base URL when one was given, and against nullptr when not.
  std::optional<Url> base_url;
  if (base) {
    auto parsed = Url::parse(*base);
    if (!parsed) return std::nullopt;
    base_url = std::move(*parsed);
  }
  auto url = Url::parse(input, base_url ? &*base_url : nullptr);
  if (!url) return std::nullopt;
  return std::move(*url);
}

// Index i here pairs with index i of ComponentTexts in match_texts and test_texts.
std::array<const Component*, 8> components_of(const UrlPattern::Compiled& c) {
  return {&c.protocol, &c.username, &c.password, &c.hostname,
          &c.port,     &c.pathname, &c.search,   &c.hash};
}

// Steps 6-10 of https://urlpattern.spec.whatwg.org/#url-pattern-match
std::optional<UrlPatternResult> match_texts(const UrlPattern::Compiled& compiled,
                                            const ComponentTexts& texts) {
  const auto components = components_of(compiled);
  UrlPatternResult result;
  // outputs mirrors the component order so that each match result lands in the matching field of
  // result.
  std::array<UrlPatternComponentResult*, 8> outputs = {
      &result.protocol, &result.username, &result.password, &result.hostname,
      &result.port,     &result.pathname, &result.search,   &result.hash};
  for (std::size_t i = 0; i < components.size(); ++i) {
    // The first component whose exec finds no match ends the whole match with nullopt, and the
    // later components are not run.
    auto captures = components[i]->exec(texts[i]);
    if (!captures) return std::nullopt;
    *outputs[i] = components[i]->match_result(texts[i], std::move(*captures));
  }
  return result;
}

// Same walk as match_texts, but through matches, which builds no groups. It stops at the first
// mismatch.
bool test_texts(const UrlPattern::Compiled& compiled, const ComponentTexts& texts) {
  const auto components = components_of(compiled);
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (!components[i]->matches(texts[i])) return false;
  }
  return true;
}

// https://urlpattern.spec.whatwg.org/#url-pattern-create, steps 4 onwards.
std::expected<UrlPattern::Compiled, ParseError> compile(const UrlPatternInit& init,
                                                        UrlPatternOptions options) {
  // 4.
  auto processed = process_url_pattern_init(init, InitType::Pattern, UrlPatternInit{});
  // Processing starts from an empty init, so only the components the caller gave have values after
  // this.
  if (!processed) return std::unexpected(processed.error());
  // 5. Components not given match anything.
  for (auto* member :
       {&processed->protocol, &processed->username, &processed->password, &processed->hostname,
        &processed->port, &processed->pathname, &processed->search, &processed->hash}) {
    // An absent component becomes "*". An empty string the caller gave stays empty and so matches
    // only an empty component.
    if (!*member) *member = "*";
  }
  // 6. A special scheme's default port is the same as no port.
  if (const auto port = default_port(*processed->protocol);
      is_special_scheme(*processed->protocol) && port &&
      *processed->port == std::to_string(*port)) {
    // With protocol "https" and port "443", for example, the port becomes "", since a parsed URL
    // keeps no port equal to its scheme's default. The check only applies when the protocol text
    // itself is a special scheme.
    processed->port = "";
  }
  // 7-8.
  auto protocol = Component::compile(*processed->protocol, canonicalize_protocol, kDefaultOptions);
  if (!protocol) return std::unexpected(protocol.error());
  // 9-10.
  auto username = Component::compile(*processed->username, canonicalize_username, kDefaultOptions);
  if (!username) return std::unexpected(username.error());
  auto password = Component::compile(*processed->password, canonicalize_password, kDefaultOptions);
  if (!password) return std::unexpected(password.error());
  // 11-12.
  auto hostname =
      hostname_pattern_is_an_ipv6_address(*processed->hostname)
          ? Component::compile(*processed->hostname, canonicalize_ipv6_hostname, kHostnameOptions)
          : Component::compile(*processed->hostname, canonicalize_hostname, kHostnameOptions);
  if (!hostname) return std::unexpected(hostname.error());
  // 13.
  const EncodingCallback port_callback = [](std::string_view value) {
    // Calls canonicalize_port with the value alone, with no protocol passed.
    return canonicalize_port(value);
  };
  auto port = Component::compile(*processed->port, port_callback, kDefaultOptions);
  if (!port) return std::unexpected(port.error());
  // 14.
  PatternOptions compile_options = kDefaultOptions;
  // Only ignore_case comes from the caller, and it reaches only pathname, search and hash; the
  // earlier components use fixed options.
  compile_options.ignore_case = options.ignore_case;
  // 15-16. Special schemes have hierarchical paths, others opaque ones.
  std::expected<Component, ParseError> pathname = std::unexpected(ParseError{});
  // The pathname's rules depend on the already compiled protocol, so protocol must be compiled
  // first. A protocol pattern that can match a special scheme gets the pathname options and
  // hierarchical canonicalization; any other gets the opaque path rules.
  if (protocol_component_matches_a_special_scheme(*protocol)) {
    PatternOptions path_options = kPathnameOptions;
    path_options.ignore_case = options.ignore_case;
    pathname = Component::compile(*processed->pathname, canonicalize_pathname, path_options);
  } else {
    pathname =
        Component::compile(*processed->pathname, canonicalize_opaque_pathname, compile_options);
  }
  if (!pathname) return std::unexpected(pathname.error());
  // 17-18.
  auto search = Component::compile(*processed->search, canonicalize_search, compile_options);
  if (!search) return std::unexpected(search.error());
  auto hash = Component::compile(*processed->hash, canonicalize_hash, compile_options);
  if (!hash) return std::unexpected(hash.error());
  // 19.
  return UrlPattern::Compiled{std::move(*protocol), std::move(*username), std::move(*password),
                              std::move(*hostname), std::move(*port),     std::move(*pathname),
                              std::move(*search),   std::move(*hash)};
}

}  // namespace

// https://urlpattern.spec.whatwg.org/#url-pattern-create
std::expected<UrlPattern, ParseError> UrlPattern::create(std::string_view constructor_string,
                                                         std::optional<std::string_view> base,
                                                         UrlPatternOptions options) {
  // 2.1.
  auto init = parse_constructor_string(constructor_string);
  if (!init) return std::unexpected(init.error());
  // 2.2. A relative pattern needs a base.
  if (!base && !init->protocol) {
    // The error message quotes the whole constructor string as given.
    return std::unexpected(ParseError{"relative pattern \"" + std::string(constructor_string) +
                                      "\" without a base URL"});
  }
  // 2.3.
  if (base) init->base_url = std::string(*base);
  // When a base is given, it becomes the init's base_url, which create(init) uses to fill in the
  // components the string left absent.
  return create(*init, options);
}

std::expected<UrlPattern, ParseError> UrlPattern::create(const UrlPatternInit& init,
                                                         UrlPatternOptions options) {
  // The compiled form goes behind a shared_ptr to const, so every copy of the pattern shares it
  // and none can change it.
  auto compiled = compile(sanitized(init), options);
  if (!compiled) return std::unexpected(compiled.error());
  return UrlPattern(std::make_shared<const Compiled>(std::move(*compiled)));
}

// https://urlpattern.spec.whatwg.org/#url-pattern-match
std::optional<UrlPatternResult> UrlPattern::exec(const Url& url) const {
  // A Url is matched as it is, and its parts are not canonicalized again.
  return match_texts(*compiled_, texts_of(url));
}

std::optional<UrlPatternResult> UrlPattern::exec(std::string_view url,
                                                 std::optional<std::string_view> base) const {
  // A string that does not parse, or whose base does not parse, gives nullopt, the same as no
  // match.
  const auto parsed = parse_input(url, base);
  if (!parsed) return std::nullopt;
  return exec(*parsed);
}

std::optional<UrlPatternResult> UrlPattern::exec(const UrlPatternInit& input) const {
  const auto texts = texts_of(input);
  if (!texts) return std::nullopt;
  return match_texts(*compiled_, *texts);
}

// The same as testing texts_of(url), but component by component from the URL's own strings, so
// a URL that fails early costs nothing more and no component is copied (the path and port are
// serialized only when their turn comes).
bool UrlPattern::test(const Url& url) const {
  const Compiled& compiled = *compiled_;
  // An absent query or fragment is tested as empty text, the same as texts_of(Url) gives.
  const auto optional_text = [](const std::optional<std::string>& text) {
    return text ? std::string_view(*text) : std::string_view();
  };
  if (!compiled.protocol.matches(url.scheme()) || !compiled.username.matches(url.username()) ||
      !compiled.password.matches(url.password())) {
    return false;
  }
  // The hostname is tested against the host record's serialized form, and no host is tested as
  // empty text.
  const auto& host = url.host_record();
  if (!compiled.hostname.matches(host ? std::string_view(host->serialized) : std::string_view())) {
    return false;
  }
  // A uint16_t port has at most five digits, so eight characters always hold it. Port 8080 gives
  // "8080" with port_size 4, and with no port, port_size stays 0 and the view is empty.
  std::array<char, 8> port_text{};
  std::size_t port_size = 0;
  if (const auto port = url.port()) {
    port_size = static_cast<std::size_t>(
        std::to_chars(port_text.data(), port_text.data() + port_text.size(), *port).ptr -
        port_text.data());
  }
  return compiled.port.matches(std::string_view(port_text.data(), port_size)) &&
         compiled.pathname.matches(url.path()) &&
         compiled.search.matches(optional_text(url.query())) &&
         compiled.hash.matches(optional_text(url.fragment()));
}

bool UrlPattern::test(std::string_view url, std::optional<std::string_view> base) const {
  const auto parsed = parse_input(url, base);
  // An input or base that does not parse gives false.
  return parsed && test(*parsed);
}

bool UrlPattern::test(const UrlPatternInit& input) const {
  const auto texts = texts_of(input);
  return texts && test_texts(*compiled_, *texts);
}

// Each accessor returns the pattern string kept in the shared compiled form.
const std::string& UrlPattern::protocol() const {
  return compiled_->protocol.pattern_string();
}
const std::string& UrlPattern::username() const {
  return compiled_->username.pattern_string();
}
const std::string& UrlPattern::password() const {
  return compiled_->password.pattern_string();
}
const std::string& UrlPattern::hostname() const {
  return compiled_->hostname.pattern_string();
}
const std::string& UrlPattern::port() const {
  return compiled_->port.pattern_string();
}
const std::string& UrlPattern::pathname() const {
  return compiled_->pathname.pattern_string();
}
const std::string& UrlPattern::search() const {
  return compiled_->search.pattern_string();
}
const std::string& UrlPattern::hash() const {
  return compiled_->hash.pattern_string();
}

bool UrlPattern::has_regexp_groups() const {
  // True as soon as any of the eight components has a regexp group.
  for (const Component* component : components_of(*compiled_)) {
    if (component->has_regexp_groups()) return true;
  }
  return false;
}

}  // namespace shell::web

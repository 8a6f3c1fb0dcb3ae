/*
 * Holds the public URL entry points around UrlParser. parse trims and cleans the input, then runs
 * the parser into a fresh Url. parse_with_state_override cleans without trimming and changes the
 * caller's Url in place. The serializers build href from the scheme, authority, path and query,
 * then the fragment. origin turns a URL into a tuple origin or an opaque one. is_special_scheme
 * and default_port are shared by these methods and by the parser.
 */
#include "shell/web/url.h"

#include <algorithm>

#include "shell/web/url_parser.h"
#include "shell/web/utf.h"

namespace shell::web {
namespace {

bool is_c0_control_or_space(char c) {
  // The unsigned cast keeps UTF-8 bytes of 0x80 and above from counting as controls, which they
  // would do as negative signed chars.
  return static_cast<unsigned char>(c) <= 0x20;
}
bool is_tab_or_newline(char c) {
  return c == '\t' || c == '\n' || c == '\r';
}

// https://url.spec.whatwg.org/#concept-basic-url-parser, steps 1-3 (trimming only when parsing a
// new URL). Ill-formed UTF-8 becomes U+FFFD first, as decoding the input would.
std::string clean_input(std::string_view input, bool trim) {
  if (trim) {
    while (!input.empty() && is_c0_control_or_space(input.front())) input.remove_prefix(1);
    while (!input.empty() && is_c0_control_or_space(input.back())) input.remove_suffix(1);
  }
  std::string cleaned = utf8_sanitize(input);
  std::erase_if(cleaned, is_tab_or_newline);
  return cleaned;
}

}  // namespace

// https://url.spec.whatwg.org/#special-scheme
bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
         scheme == "ftp" || scheme == "file";
}

// https://url.spec.whatwg.org/#default-port
std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

// https://url.spec.whatwg.org/#concept-url-parser
std::expected<Url, ParseError> Url::parse(std::string_view input, const Url* base) {
  // Only a fresh parse trims the input.
  const std::string cleaned = clean_input(input, true);
  Url url;
  auto result = UrlParser(cleaned, base, url, std::nullopt).run();
  if (!result) return std::unexpected(result.error());
  return url;
}

std::expected<void, ParseError> Url::parse_with_state_override(std::string_view input, Url& url,
                                                               UrlParserState state_override) {
  const std::string cleaned = clean_input(input, false);
  return UrlParser(cleaned, nullptr, url, state_override).run();
}

// https://url.spec.whatwg.org/#concept-url-serializer
std::string Url::href() const {
  std::string output = href_without_fragment();
  // 6.
  if (fragment_) output += "#" + *fragment_;
  return output;
}

std::string Url::href_without_fragment() const {
  // 1.
  std::string output = scheme_ + ":";
  // 2. The authority.
  if (host_) {
    output += "//";
    // When only a password is set this writes ":p@"; when the password is empty the colon is left
    // out.
    if (includes_credentials()) {
      output += username_;
      if (!password_.empty()) output += ":" + password_;
      output += "@";
    }
    output += host_->serialized;
    if (port_) output += ":" + std::to_string(*port_);
  }
  // 3. Without a host, "/." keeps a path that starts with an empty segment from reading as one.
  const std::vector<std::string>* segments = path_segments();
  if (!host_ && segments && segments->size() > 1 && segments->front().empty()) output += "/.";
  // 4-5.
  output += path();
  if (query_) output += "?" + *query_;
  return output;
}

std::optional<std::string> Url::host() const {
  if (!host_) return std::nullopt;
  return host_->serialized;
}

std::optional<std::uint16_t> Url::port_or_default() const {
  // An explicit port wins; otherwise "https" gives 443 and an unknown scheme gives nothing.
  return port_ ? port_ : default_port(scheme_);
}

// https://url.spec.whatwg.org/#url-path-serializer
std::string Url::path() const {
  // An opaque path is returned as stored. Segments each get a leading "/", so {"a","b"} gives
  // "/a/b" and no segments give "".
  if (const auto* opaque = std::get_if<std::string>(&path_)) return *opaque;
  std::string output;
  for (const std::string& segment : std::get<std::vector<std::string>>(path_)) {
    output += "/" + segment;
  }
  return output;
}

bool Url::is_special() const {
  return is_special_scheme(scheme_);
}

// https://url.spec.whatwg.org/#concept-url-origin
Origin Url::origin() const {
  // blob: the origin of the URL in its path, when that is an http(s) or file URL.
  if (scheme_ == "blob") {
    // The path is parsed with no base. A parse failure or any other scheme makes the origin
    // opaque, and an inner file URL reaches the opaque case below.
    const auto inner = Url::parse(path());
    if (inner &&
        (inner->scheme_ == "http" || inner->scheme_ == "https" || inner->scheme_ == "file")) {
      return inner->origin();
    }
    return Origin{};
  }
  // A tuple origin for the special schemes that have a host; file and others are opaque.
  if (scheme_ == "ftp" || scheme_ == "http" || scheme_ == "https" || scheme_ == "ws" ||
      scheme_ == "wss") {
    // A missing host is stored as an empty string, and the port is as the URL stored it.
    return Origin{false, scheme_, host_ ? host_->serialized : std::string(), port_};
  }
  return Origin{};
}

// https://html.spec.whatwg.org/multipage/browsers.html#ascii-serialisation-of-an-origin
std::string Origin::serialize() const {
  if (opaque) return "null";
  std::string result = scheme + "://" + host;
  if (port) result += ":" + std::to_string(*port);
  return result;
}

}  // namespace shell::web

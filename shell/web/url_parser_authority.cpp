// The basic URL parser's authority states: credentials, host and port.
#include <limits>

#include "shell/web/host.h"
#include "shell/web/percent_encoding.h"
#include "shell/web/url_parser.h"

namespace shell::web {

// https://url.spec.whatwg.org/#authority-state
UrlParser::Step UrlParser::authority_state() {
  if (c() == '@') {
    // 1.2. Every "@" but the last belongs to the credentials.
    if (at_sign_seen_) buffer_.insert(0, "%40");
    at_sign_seen_ = true;
    // 1.4. The first ":" separates username and password.
    for (const char code_unit : buffer_) {
      if (code_unit == ':' && !password_token_seen_) {
        password_token_seen_ = true;
        continue;
      }
      std::string& target = password_token_seen_ ? url_.password_ : url_.username_;
      percent_encode_append(target, std::string_view(&code_unit, 1), PercentEncodeSet::Userinfo);
    }
    buffer_.clear();
    return Flow::Continue;
  }
  if (ends_authority()) {
    // 2.1. Credentials need a host after them.
    if (at_sign_seen_ && buffer_.empty()) return std::unexpected(ParseError{"empty host"});
    // 2.2. Parse the buffer again as the host.
    pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
    buffer_.clear();
    state_ = UrlParserState::Host;
    return Flow::Continue;
  }
  // 3.
  buffer_.push_back(static_cast<char>(c()));
  return Flow::Continue;
}

// https://url.spec.whatwg.org/#host-state, also the hostname state.
UrlParser::Step UrlParser::host_state() {
  const OpaqueHost opaque = is_special() ? OpaqueHost::No : OpaqueHost::Yes;
  // 1. A file URL's host has its own rules.
  if (state_override_ && url_.scheme_ == "file") {
    --pointer_;
    state_ = UrlParserState::FileHost;
    return Flow::Continue;
  }
  // 2. A ":" outside brackets ends the host and starts the port.
  if (c() == ':' && !inside_brackets_) {
    if (buffer_.empty()) return std::unexpected(ParseError{"empty host"});
    if (state_override_ == UrlParserState::Hostname) {
      return std::unexpected(ParseError{"invalid hostname"});
    }
    auto host = parse_host(buffer_, opaque);
    if (!host) return std::unexpected(host.error());
    url_.host_ = std::move(*host);
    buffer_.clear();
    state_ = UrlParserState::Port;
    return Flow::Continue;
  }
  // 3. The end of the authority ends the host.
  if (ends_authority()) {
    --pointer_;
    // 3.1. Special URLs need a host.
    if (is_special() && buffer_.empty()) return std::unexpected(ParseError{"empty host"});
    // 3.2. An override keeps the host when credentials or a port depend on it.
    if (state_override_ && buffer_.empty() && (url_.includes_credentials() || url_.port_)) {
      return Flow::Return;
    }
    // 3.3-3.5.
    auto host = parse_host(buffer_, opaque);
    if (!host) return std::unexpected(host.error());
    url_.host_ = std::move(*host);
    buffer_.clear();
    state_ = UrlParserState::PathStart;
    // 3.6.
    return state_override_ ? Flow::Return : Flow::Continue;
  }
  // 4. Brackets keep the ":" of an IPv6 address in the host.
  if (c() == '[') inside_brackets_ = true;
  if (c() == ']') inside_brackets_ = false;
  buffer_.push_back(static_cast<char>(c()));
  return Flow::Continue;
}

// https://url.spec.whatwg.org/#port-state
UrlParser::Step UrlParser::port_state() {
  const auto invalid_port = std::unexpected(ParseError{"invalid port number"});
  // 1. Digits.
  if (c() >= '0' && c() <= '9') {
    // Leading zeros never change the value; dropping them keeps the buffer short.
    if (!(buffer_ == "0")) {
      buffer_.push_back(static_cast<char>(c()));
    } else {
      buffer_ = std::string(1, static_cast<char>(c()));
    }
    if (buffer_.size() > 5) return invalid_port;
    return Flow::Continue;
  }
  // 2. The end of the authority, or anything after the digits of an override.
  if (ends_authority() || state_override_) {
    if (!buffer_.empty()) {
      // 2.1.1-2.1.2. At most 65535.
      const unsigned long port = std::stoul(buffer_);
      if (port > std::numeric_limits<std::uint16_t>::max()) return invalid_port;
      // 2.1.3. The scheme's default port is not kept.
      const auto value = static_cast<std::uint16_t>(port);
      url_.port_ =
          default_port(url_.scheme_) == value ? std::nullopt : std::optional<std::uint16_t>(value);
      buffer_.clear();
      // 2.1.5.
      if (state_override_) return Flow::Return;
    }
    // 2.2.
    if (state_override_) return invalid_port;
    // 2.3.
    state_ = UrlParserState::PathStart;
    --pointer_;
    return Flow::Continue;
  }
  // 3.
  return invalid_port;
}

}  // namespace shell::web

// The basic URL parser's loop and its scheme and relative states.
#include "shell/web/url_parser.h"

#include "shell/web/percent_encoding.h"

namespace shell::web {
namespace {

bool is_ascii_alpha(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_ascii_alphanumeric(int c) {
  return is_ascii_alpha(c) || (c >= '0' && c <= '9');
}
char ascii_lower(int c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

}  // namespace

// https://url.spec.whatwg.org/#windows-drive-letter
bool is_windows_drive_letter(std::string_view text) {
  return text.size() == 2 && is_ascii_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

// https://url.spec.whatwg.org/#normalized-windows-drive-letter
bool is_normalized_windows_drive_letter(std::string_view text) {
  return is_windows_drive_letter(text) && text[1] == ':';
}

// https://url.spec.whatwg.org/#start-with-a-windows-drive-letter
bool starts_with_windows_drive_letter(std::string_view text) {
  if (text.size() < 2 || !is_windows_drive_letter(text.substr(0, 2))) return false;
  if (text.size() == 2) return true;
  const char third = text[2];
  return third == '/' || third == '\\' || third == '?' || third == '#';
}

UrlParser::UrlParser(std::string_view input, const Url* base, Url& url,
                     std::optional<UrlParserState> state_override)
    : input_(input),
      base_(base),
      url_(url),
      state_override_(state_override),
      state_(state_override.value_or(UrlParserState::SchemeStart)),
      special_(url.is_special()) {}

void UrlParser::set_scheme(std::string scheme) {
  url_.scheme_ = std::move(scheme);
  special_ = is_special_scheme(url_.scheme_);
}

std::string_view UrlParser::remaining() const {
  const auto next = static_cast<std::size_t>(pointer_ + 1);
  return next < input_.size() ? input_.substr(next) : std::string_view();
}

std::string_view UrlParser::from_pointer() const {
  const auto at = static_cast<std::size_t>(pointer_);
  return at < input_.size() ? input_.substr(at) : std::string_view();
}

std::vector<std::string>& UrlParser::segments() {
  if (url_.has_opaque_path()) url_.path_ = std::vector<std::string>();
  return std::get<std::vector<std::string>>(url_.path_);
}

// https://url.spec.whatwg.org/#shorten-a-urls-path
void UrlParser::shorten_path() {
  std::vector<std::string>& path = segments();
  // 3. A file URL keeps its drive letter.
  if (url_.scheme_ == "file" && path.size() == 1 && is_normalized_windows_drive_letter(path[0])) {
    return;
  }
  // 4.
  if (!path.empty()) path.pop_back();
}

// https://url.spec.whatwg.org/#concept-basic-url-parser, step 9: the state machine. The pointer
// walks bytes; every decision is on ASCII, and the bytes of other code points are copied or
// percent-encoded together, which is what the code-point steps do for UTF-8.
std::expected<void, ParseError> UrlParser::run() {
  for (;;) {
    const Step step = run_state();
    if (!step) return std::unexpected(step.error());
    if (*step == Flow::Return) return {};
    if (c() == kEof && pointer_ >= 0) return {};
    ++pointer_;
  }
}

UrlParser::Step UrlParser::run_state() {
  switch (state_) {
    case UrlParserState::SchemeStart:
      return scheme_start_state();
    case UrlParserState::Scheme:
      return scheme_state();
    case UrlParserState::NoScheme:
      return no_scheme_state();
    case UrlParserState::SpecialRelativeOrAuthority:
      return special_relative_or_authority_state();
    case UrlParserState::PathOrAuthority:
      return path_or_authority_state();
    case UrlParserState::Relative:
      return relative_state();
    case UrlParserState::RelativeSlash:
      return relative_slash_state();
    case UrlParserState::SpecialAuthoritySlashes:
      return special_authority_slashes_state();
    case UrlParserState::SpecialAuthorityIgnoreSlashes:
      return special_authority_ignore_slashes_state();
    case UrlParserState::Authority:
      return authority_state();
    case UrlParserState::Host:
    case UrlParserState::Hostname:
      return host_state();
    case UrlParserState::Port:
      return port_state();
    case UrlParserState::File:
      return file_state();
    case UrlParserState::FileSlash:
      return file_slash_state();
    case UrlParserState::FileHost:
      return file_host_state();
    case UrlParserState::PathStart:
      return path_start_state();
    case UrlParserState::Path:
      return path_state();
    case UrlParserState::OpaquePath:
      return opaque_path_state();
    case UrlParserState::Query:
      return query_state();
    case UrlParserState::Fragment:
      return fragment_state();
  }
  return std::unexpected(ParseError{"invalid URL"});
}

// https://url.spec.whatwg.org/#scheme-start-state
UrlParser::Step UrlParser::scheme_start_state() {
  // 1. A letter starts a scheme.
  if (is_ascii_alpha(c())) {
    buffer_.push_back(ascii_lower(c()));
    state_ = UrlParserState::Scheme;
    return Flow::Continue;
  }
  // 2. Otherwise the input has no scheme.
  if (!state_override_) {
    state_ = UrlParserState::NoScheme;
    --pointer_;
    return Flow::Continue;
  }
  // 3.
  return std::unexpected(ParseError{"invalid scheme"});
}

// https://url.spec.whatwg.org/#scheme-state
UrlParser::Step UrlParser::scheme_state() {
  // 1. Scheme characters.
  if (is_ascii_alphanumeric(c()) || c() == '+' || c() == '-' || c() == '.') {
    buffer_.push_back(ascii_lower(c()));
    return Flow::Continue;
  }
  if (c() == ':') {
    // 2.1. An override cannot switch between special and not special, give credentials or a
    // port to a file URL, or take a file URL with an empty host elsewhere.
    if (state_override_) {
      const bool buffer_special = is_special_scheme(buffer_);
      if (is_special() != buffer_special) return Flow::Return;
      if ((url_.includes_credentials() || url_.port_) && buffer_ == "file") return Flow::Return;
      if (url_.scheme_ == "file" && url_.host_ && url_.host_->kind == Host::Kind::Empty) {
        return Flow::Return;
      }
    }
    // 2.2-2.3.
    set_scheme(buffer_);
    if (state_override_) {
      if (url_.port_ && url_.port_ == default_port(url_.scheme_)) url_.port_.reset();
      return Flow::Return;
    }
    // 2.4.
    buffer_.clear();
    if (url_.scheme_ == "file") {
      // 2.5.
      state_ = UrlParserState::File;
    } else if (is_special() && base_ && base_->scheme_ == url_.scheme_) {
      // 2.6.
      state_ = UrlParserState::SpecialRelativeOrAuthority;
    } else if (is_special()) {
      // 2.7.
      state_ = UrlParserState::SpecialAuthoritySlashes;
    } else if (remaining_starts_with("/")) {
      // 2.8.
      state_ = UrlParserState::PathOrAuthority;
      ++pointer_;
    } else {
      // 2.9.
      url_.path_ = std::string();
      state_ = UrlParserState::OpaquePath;
    }
    return Flow::Continue;
  }
  // 3. No scheme after all: start over.
  if (!state_override_) {
    buffer_.clear();
    state_ = UrlParserState::NoScheme;
    pointer_ = -1;
    return Flow::Continue;
  }
  // 4.
  return std::unexpected(ParseError{"invalid scheme"});
}

// https://url.spec.whatwg.org/#no-scheme-state
UrlParser::Step UrlParser::no_scheme_state() {
  // 1. Without a scheme the input needs a base that can take relative URLs.
  if (base_ == nullptr || (base_->has_opaque_path() && c() != '#')) {
    return std::unexpected(ParseError{"relative URL without a base"});
  }
  // 2. Only a fragment can be added to a base with an opaque path.
  if (base_->has_opaque_path()) {
    set_scheme(base_->scheme_);
    url_.path_ = base_->path_;
    url_.query_ = base_->query_;
    url_.fragment_ = std::string();
    state_ = UrlParserState::Fragment;
  } else if (base_->scheme_ != "file") {
    // 3.
    state_ = UrlParserState::Relative;
    --pointer_;
  } else {
    // 4.
    state_ = UrlParserState::File;
    --pointer_;
  }
  return Flow::Continue;
}

// https://url.spec.whatwg.org/#special-relative-or-authority-state
UrlParser::Step UrlParser::special_relative_or_authority_state() {
  if (c() == '/' && remaining_starts_with("/")) {
    state_ = UrlParserState::SpecialAuthorityIgnoreSlashes;
    ++pointer_;
  } else {
    state_ = UrlParserState::Relative;
    --pointer_;
  }
  return Flow::Continue;
}

// https://url.spec.whatwg.org/#path-or-authority-state
UrlParser::Step UrlParser::path_or_authority_state() {
  if (c() == '/') {
    state_ = UrlParserState::Authority;
  } else {
    state_ = UrlParserState::Path;
    --pointer_;
  }
  return Flow::Continue;
}

// https://url.spec.whatwg.org/#relative-state
UrlParser::Step UrlParser::relative_state() {
  // Only reachable without a base through a state override.
  if (base_ == nullptr) return std::unexpected(ParseError{"relative URL without a base"});
  // 2.
  set_scheme(base_->scheme_);
  // 3-4. A slash goes on to the authority or an absolute path.
  if (is_slash()) {
    state_ = UrlParserState::RelativeSlash;
    return Flow::Continue;
  }
  // 5.1. Everything but what the input replaces comes from the base.
  url_.username_ = base_->username_;
  url_.password_ = base_->password_;
  url_.host_ = base_->host_;
  url_.port_ = base_->port_;
  url_.path_ = base_->path_;
  url_.query_ = base_->query_;
  if (c() == '?') {
    // 5.2.
    url_.query_ = std::string();
    state_ = UrlParserState::Query;
  } else if (c() == '#') {
    // 5.3.
    url_.fragment_ = std::string();
    state_ = UrlParserState::Fragment;
  } else if (c() != kEof) {
    // 5.4. A relative path replaces the base's last segment.
    url_.query_.reset();
    shorten_path();
    state_ = UrlParserState::Path;
    --pointer_;
  }
  return Flow::Continue;
}

// https://url.spec.whatwg.org/#relative-slash-state
UrlParser::Step UrlParser::relative_slash_state() {
  if (is_slash()) {
    // 1-2. A second slash starts an authority.
    state_ =
        is_special() ? UrlParserState::SpecialAuthorityIgnoreSlashes : UrlParserState::Authority;
    return Flow::Continue;
  }
  // 3. An absolute path on the base's authority.
  if (base_ == nullptr) return std::unexpected(ParseError{"relative URL without a base"});
  url_.username_ = base_->username_;
  url_.password_ = base_->password_;
  url_.host_ = base_->host_;
  url_.port_ = base_->port_;
  state_ = UrlParserState::Path;
  --pointer_;
  return Flow::Continue;
}

// https://url.spec.whatwg.org/#special-authority-slashes-state
UrlParser::Step UrlParser::special_authority_slashes_state() {
  state_ = UrlParserState::SpecialAuthorityIgnoreSlashes;
  if (c() == '/' && remaining_starts_with("/")) {
    ++pointer_;
  } else {
    --pointer_;
  }
  return Flow::Continue;
}

// https://url.spec.whatwg.org/#special-authority-ignore-slashes-state
UrlParser::Step UrlParser::special_authority_ignore_slashes_state() {
  if (c() != '/' && c() != '\\') {
    state_ = UrlParserState::Authority;
    --pointer_;
  }
  return Flow::Continue;
}

}  // namespace shell::web

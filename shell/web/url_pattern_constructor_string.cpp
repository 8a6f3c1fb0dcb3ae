// https://urlpattern.spec.whatwg.org/#constructor-string-parsing
#include <cstddef>

#include "shell/web/url_pattern.h"
#include "shell/web/url_pattern_canonicalize.h"
#include "shell/web/url_pattern_component.h"
#include "shell/web/url_pattern_tokenizer.h"
#include "shell/web/utf.h"

namespace shell::web {
namespace {

// https://urlpattern.spec.whatwg.org/#constructor-string-parser-state
enum class State {
  // Init is the state before any ":" is seen; Authority only looks ahead for "@" and stores no
  // text of its own; Done ends the loop.
  Init,
  Protocol,
  Authority,
  Username,
  Password,
  Hostname,
  Port,
  Pathname,
  Search,
  Hash,
  Done
};

// https://urlpattern.spec.whatwg.org/#constructor-string-parser
class ConstructorStringParser {
 public:
  // Token indices are byte offsets into `input`, which is only viewed, so that text must stay
  // alive until run() returns.
  ConstructorStringParser(std::string_view input, std::vector<Token> tokens)
      : input_(input), tokens_(std::move(tokens)) {}

  std::expected<UrlPatternInit, ParseError> run();

 private:
  // The UrlPatternInit field a state fills; Init, Authority and Done fill none and yield nullptr.
  std::optional<std::string>* component(State state) {
    switch (state) {
      case State::Protocol:
        return &result_.protocol;
      case State::Username:
        return &result_.username;
      case State::Password:
        return &result_.password;
      case State::Hostname:
        return &result_.hostname;
      case State::Port:
        return &result_.port;
      case State::Pathname:
        return &result_.pathname;
      case State::Search:
        return &result_.search;
      case State::Hash:
        return &result_.hash;
      default:
        return nullptr;
    }
  }

  // https://urlpattern.spec.whatwg.org/#change-state
  void change_state(State new_state, std::size_t skip);

  // https://urlpattern.spec.whatwg.org/#rewind
  void rewind() {
    // Back to the current component's first token; with the increment at zero the loop does not
    // advance, so that token is read again under the new state.
    token_index_ = component_start_;
    token_increment_ = 0;
  }

  // https://urlpattern.spec.whatwg.org/#rewind-and-set-state
  void rewind_and_set_state(State state) {
    rewind();
    state_ = state;
  }

  // https://urlpattern.spec.whatwg.org/#get-a-safe-token
  const Token& safe_token(std::size_t index) const {
    // Reading past the end yields the last token, so lookahead such as token_index_ + 2 stays
    // inside the vector; this needs tokens_ to be non-empty.
    if (index < tokens_.size()) return tokens_[index];
    return tokens_.back();
  }

  // https://urlpattern.spec.whatwg.org/#is-a-non-special-pattern-char
  bool is_non_special_pattern_char(std::size_t index, std::string_view value) const {
    // Only literal characters delimit components: a token with the same text but a syntax type,
    // such as a modifier or asterisk, does not.
    const Token& token = safe_token(index);
    if (token.value != value) return false;
    return token.type == TokenType::Char || token.type == TokenType::EscapedChar ||
           token.type == TokenType::InvalidChar;
  }

  bool is_char(std::string_view value) const {
    return is_non_special_pattern_char(token_index_, value);
  }

  // https://urlpattern.spec.whatwg.org/#next-is-authority-slashes
  bool next_is_authority_slashes() const {
    return is_non_special_pattern_char(token_index_ + 1, "/") &&
           is_non_special_pattern_char(token_index_ + 2, "/");
  }

  // https://urlpattern.spec.whatwg.org/#is-a-search-prefix
  bool is_search_prefix() const {
    // 1.
    if (is_char("?")) return true;
    // 2.
    if (tokens_[token_index_].value != "?") return false;
    // 3-4.
    if (token_index_ == 0) return true;
    // 5-7. A "?" after a name, regexp, group or "*" is a modifier.
    const TokenType previous = safe_token(token_index_ - 1).type;
    // So in "/books/:id?" the "?" follows a Name and stays in the pathname, while in "/books?x" it
    // follows a plain character and starts the search.
    return previous != TokenType::Name && previous != TokenType::Regexp &&
           previous != TokenType::Close && previous != TokenType::Asterisk;
  }

  // https://urlpattern.spec.whatwg.org/#make-a-component-string
  std::string make_component_string() const {
    // 1-6.
    const Token& token = tokens_[token_index_];
    const std::size_t start = safe_token(component_start_).index;
    return std::string(input_.substr(start, token.index - start));
  }

  // https://urlpattern.spec.whatwg.org/#compute-protocol-matches-a-special-scheme-flag
  std::expected<void, ParseError> compute_protocol_matches_a_special_scheme_flag() {
    // 1-2.
    auto protocol =
        Component::compile(make_component_string(), canonicalize_protocol, kDefaultOptions);
    // The protocol text is compiled as a pattern of its own, so invalid pattern syntax there fails
    // the whole constructor string.
    if (!protocol) return std::unexpected(protocol.error());
    // 3.
    if (protocol_component_matches_a_special_scheme(*protocol)) {
      // Only ever set: it later sends a protocol without "//" to the authority and gives a skipped
      // pathname the default "/".
      protocol_matches_a_special_scheme_ = true;
    }
    return {};
  }

  std::string_view input_;
  std::vector<Token> tokens_;
  UrlPatternInit result_;
  std::size_t component_start_ = 0;
  std::size_t token_index_ = 0;
  // How far the loop moves after this token; change_state and rewind set it to zero because they
  // position token_index_ themselves.
  std::size_t token_increment_ = 1;
  std::size_t group_depth_ = 0;
  // Count of open "[" in a hostname, so the colons of an IPv6 literal do not start a port.
  std::size_t hostname_ipv6_bracket_depth_ = 0;
  bool protocol_matches_a_special_scheme_ = false;
  State state_ = State::Init;
};

// The ending component is stored before component_start_ moves, since make_component_string reads
// from it.
void ConstructorStringParser::change_state(State new_state, std::size_t skip) {
  // 1. Store the component that just ended.
  if (state_ != State::Init && state_ != State::Authority && state_ != State::Done) {
    if (std::optional<std::string>* target = component(state_)) {
      *target = make_component_string();
    }
  }
  // 2. Components skipped over between the two states get their empty defaults.
  if (state_ != State::Init && new_state != State::Done) {
    const bool before_host = state_ == State::Protocol || state_ == State::Authority ||
                             state_ == State::Username || state_ == State::Password;
    const bool before_path = before_host || state_ == State::Hostname || state_ == State::Port;
    // 2.1.
    if (before_host &&
        (new_state == State::Port || new_state == State::Pathname || new_state == State::Search ||
         new_state == State::Hash) &&
        !result_.hostname) {
      // For "data:text" the Protocol state jumps straight to Pathname, so hostname becomes "" and,
      // after the loop, port becomes "" too.
      result_.hostname = "";
    }
    // 2.2.
    if (before_path && (new_state == State::Search || new_state == State::Hash) &&
        !result_.pathname) {
      result_.pathname = protocol_matches_a_special_scheme_ ? "/" : "";
    }
    // 2.3.
    if ((before_path || state_ == State::Pathname) && new_state == State::Hash && !result_.search) {
      result_.search = "";
    }
  }
  // 3-6.
  state_ = new_state;
  // `skip` counts the delimiter tokens consumed: 1 for ":", "@", "?" or "#", 3 for "://", and 0
  // for "/", which belongs to the pathname.
  token_index_ += skip;
  component_start_ = token_index_;
  token_increment_ = 0;
}

// https://urlpattern.spec.whatwg.org/#parse-a-constructor-string, step 2 onwards.
std::expected<UrlPatternInit, ParseError> ConstructorStringParser::run() {
  // 2.
  while (token_index_ < tokens_.size()) {
    // 2.1.
    token_increment_ = 1;
    // 2.2. The end of the input.
    if (tokens_[token_index_].type == TokenType::End) {
      if (state_ == State::Init) {
        // 2.2.1. No protocol was found: the string is relative.
        rewind();
        // Rewinding to token 0 lets the first token decide: "#frag" is a hash, "?q" a search,
        // anything else a pathname.
        if (is_char("#")) {
          change_state(State::Hash, 1);
        } else if (is_search_prefix()) {
          change_state(State::Search, 1);
        } else {
          change_state(State::Pathname, 0);
        }
        // The increment is zero here, so the next pass reads from the new component's start rather
        // than meeting End again.
        token_index_ += token_increment_;
        continue;
      }
      if (state_ == State::Authority) {
        // 2.2.2. An authority without "@" is all hostname.
        rewind_and_set_state(State::Hostname);
        token_index_ += token_increment_;
        continue;
      }
      // 2.2.3-2.2.4.
      change_state(State::Done, 0);
      break;
    }
    // 2.3-2.4. Nothing inside "{ ... }" switches components.
    if (tokens_[token_index_].type == TokenType::Open) {
      ++group_depth_;
      token_index_ += token_increment_;
      continue;
    }
    if (group_depth_ > 0) {
      if (tokens_[token_index_].type == TokenType::Close) {
        // The Close token itself falls through to the state switch, where it matches no delimiter.
        --group_depth_;
      } else {
        token_index_ += token_increment_;
        continue;
      }
    }
    // 2.5.
    switch (state_) {
      case State::Init:
        // The rewind rescans from token 0 in Protocol state, so the protocol text is the whole run
        // before this ":".
        if (is_char(":")) rewind_and_set_state(State::Protocol);
        break;
      case State::Protocol:
        if (is_char(":")) {
          if (auto computed = compute_protocol_matches_a_special_scheme_flag(); !computed) {
            return std::unexpected(computed.error());
          }
          // A protocol that is neither special nor followed by "//", such as "mailto:x", goes
          // straight to the pathname.
          State next_state = State::Pathname;
          std::size_t skip = 1;
          if (next_is_authority_slashes()) {
            next_state = State::Authority;
            skip = 3;
          } else if (protocol_matches_a_special_scheme_) {
            // A special protocol goes to the authority even without slashes, as in
            // "https:example.com".
            next_state = State::Authority;
          }
          change_state(next_state, skip);
        }
        break;
      case State::Authority:
        // An "@" means credentials come first, while "/", "?" or "#" before any "@" means there
        // are none; either way parsing restarts at the authority's first token.
        if (is_char("@")) {
          rewind_and_set_state(State::Username);
        } else if (is_char("/") || is_search_prefix() || is_char("#")) {
          rewind_and_set_state(State::Hostname);
        }
        break;
      case State::Username:
        if (is_char(":")) {
          change_state(State::Password, 1);
        } else if (is_char("@")) {
          change_state(State::Hostname, 1);
        }
        break;
      case State::Password:
        if (is_char("@")) change_state(State::Hostname, 1);
        break;
      case State::Hostname:
        if (is_char("[")) {
          // For "[::1]:8080" the colons inside the brackets are passed over and only the one after
          // "]" starts the port; the depth never drops below zero.
          ++hostname_ipv6_bracket_depth_;
        } else if (is_char("]")) {
          if (hostname_ipv6_bracket_depth_ > 0) --hostname_ipv6_bracket_depth_;
        } else if (is_char(":") && hostname_ipv6_bracket_depth_ == 0) {
          change_state(State::Port, 1);
        } else if (is_char("/")) {
          change_state(State::Pathname, 0);
        } else if (is_search_prefix()) {
          change_state(State::Search, 1);
        } else if (is_char("#")) {
          change_state(State::Hash, 1);
        }
        break;
      case State::Port:
        if (is_char("/")) {
          change_state(State::Pathname, 0);
        } else if (is_search_prefix()) {
          change_state(State::Search, 1);
        } else if (is_char("#")) {
          change_state(State::Hash, 1);
        }
        break;
      case State::Pathname:
        if (is_search_prefix()) {
          change_state(State::Search, 1);
        } else if (is_char("#")) {
          change_state(State::Hash, 1);
        }
        break;
      case State::Search:
        if (is_char("#")) change_state(State::Hash, 1);
        break;
      case State::Hash:
      case State::Done:
        break;
    }
    // 2.6.
    token_index_ += token_increment_;
  }
  // 3. A hostname without a port means the default port.
  if (result_.hostname && !result_.port) result_.port = "";
  // 4.
  return std::move(result_);
}

}  // namespace

// https://urlpattern.spec.whatwg.org/#parse-a-constructor-string
std::expected<UrlPatternInit, ParseError> parse_constructor_string(std::string_view input) {
  // 1. Lenient tokenizing: text that is not valid pattern syntax is split off as it stands.
  const std::string text = utf8_sanitize(input);
  // Token offsets refer to the sanitized text, which is why the parser is given `text` and not
  // `input`.
  auto tokens = tokenize(text, TokenizePolicy::Lenient);
  if (!tokens) return std::unexpected(tokens.error());
  return ConstructorStringParser(text, std::move(*tokens)).run();
}

}  // namespace shell::web

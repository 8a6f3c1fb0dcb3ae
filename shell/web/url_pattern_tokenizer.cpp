/*
 * Splits a UTF-8 pattern string into tokens, each with its byte offset and text. Tokenizer::run
 * decodes one code point at a time at index_ and dispatches on it; most cases emit a
 * one-code-point token, while ":" and "(" hand off to tokenize_name and tokenize_regexp, which
 * scan ahead. Each add_token records the token at index_ and moves index_ on, which drives the
 * main loop. Under the strict policy the first error stops tokenizing with a message; under the
 * lenient one the offending text becomes an invalid-char token and scanning continues. A
 * successful run ends with an End token.
 */
#include "shell/web/url_pattern_tokenizer.h"

#include "shell/web/utf.h"

namespace shell::web {
namespace {

// https://urlpattern.spec.whatwg.org/#tokenizer
class Tokenizer {
 public:
  Tokenizer(std::string_view input, TokenizePolicy policy) : input_(input), policy_(policy) {}

  std::expected<std::vector<Token>, ParseError> run();

 private:
  // https://urlpattern.spec.whatwg.org/#get-the-next-code-point
  void get_next_code_point() {
    // Decodes at next_index_ and moves next_index_ past the code point. An ill-formed byte decodes
    // as U+FFFD and still advances.
    const DecodedCodePoint decoded = utf8_decode_one(input_, next_index_);
    code_point_ = decoded.value;
    next_index_ += decoded.length;
  }

  // https://urlpattern.spec.whatwg.org/#seek-and-get-the-next-code-point
  void seek_and_get_next_code_point(std::size_t index) {
    next_index_ = index;
    get_next_code_point();
  }

  // https://urlpattern.spec.whatwg.org/#add-a-token
  void add_token(TokenType type, std::size_t next_position, std::size_t value_position,
                 std::size_t value_length) {
    // The token's index is index_, the start of the whole construct (for a name, its ":"), while
    // its value may start later.
    tokens_.push_back({type, index_, std::string(input_.substr(value_position, value_length))});
    index_ = next_position;
  }

  // https://urlpattern.spec.whatwg.org/#add-a-token-with-default-length
  void add_token(TokenType type, std::size_t next_position, std::size_t value_position) {
    add_token(type, next_position, value_position, next_position - value_position);
  }

  // https://urlpattern.spec.whatwg.org/#add-a-token-with-default-position-and-length
  void add_token(TokenType type) { add_token(type, next_index_, index_); }

  // https://urlpattern.spec.whatwg.org/#process-a-tokenizing-error
  bool process_error(std::size_t next_position, std::size_t value_position, std::string_view what) {
    // 1. Strict: the error ends tokenizing.
    if (policy_ == TokenizePolicy::Strict) {
      // Strict tokenizing of "a\" (a trailing backslash) fails with: backslash at the end of the
      // pattern at byte 1 of "a\".
      error_ = ParseError{std::string(what) + " at byte " + std::to_string(value_position) +
                          " of \"" + std::string(input_) + "\""};
      return false;
    }
    // 2-3. Lenient: the text becomes an invalid-char token.
    add_token(TokenType::InvalidChar, next_position, value_position);
    // The invalid-char token spans value_position to next_position, and scanning resumes at
    // next_position; for a missing name that span is just the ":".
    return true;
  }

  bool tokenize_name();
  bool tokenize_regexp();

  std::string_view input_;
  TokenizePolicy policy_;
  std::vector<Token> tokens_;
  // Byte offset where the current token starts.
  std::size_t index_ = 0;
  // Byte offset just past code_point_.
  std::size_t next_index_ = 0;
  char32_t code_point_ = 0;
  // Set only on a strict failure, then returned by run.
  ParseError error_;
};

bool is_ascii(char32_t c) {
  return c < 0x80;
}

// Step 2.7 of https://urlpattern.spec.whatwg.org/#tokenize: ":" and a name.
bool Tokenizer::tokenize_name() {
  // 1. The name starts after ":".
  std::size_t name_position = next_index_;
  const std::size_t name_start = name_position;
  // 2. Take code points while they are valid name code points.
  while (name_position < input_.size()) {
    // For ":foo/" name_start is 1. "f", "o" and "o" pass, and "/" stops the loop at 4, so the Name
    // token has value "foo" and index 0, and scanning resumes at "/".
    seek_and_get_next_code_point(name_position);
    const bool first = name_position == name_start;
    if (!is_valid_name_code_point(code_point_, first)) break;
    name_position = next_index_;
  }
  // 3. An empty name is an error.
  if (name_position <= name_start) return process_error(name_start, index_, "missing name");
  // 4.
  add_token(TokenType::Name, name_position, name_start);
  return true;
}

// Step 2.8 of https://urlpattern.spec.whatwg.org/#tokenize: a "(" regexp ")" group.
bool Tokenizer::tokenize_regexp() {
  // 1.
  std::size_t depth = 1;
  // Starts just after the opening "(".
  std::size_t regexp_position = next_index_;
  const std::size_t regexp_start = regexp_position;
  // 2.
  while (regexp_position < input_.size()) {
    // 2.1.
    seek_and_get_next_code_point(regexp_position);
    // 2.2. Only ASCII inside a regexp.
    if (!is_ascii(code_point_)) {
      return process_error(regexp_start, index_, "non-ASCII code point in a regexp group");
    }
    // 2.3. No "(?" right at the start: lookarounds and non-capturing groups cannot be named.
    if (regexp_position == regexp_start && code_point_ == U'?') {
      return process_error(regexp_start, index_, "regexp group starting with \"?\"");
    }
    // 2.4. A backslash escapes the next ASCII code point.
    if (code_point_ == U'\\') {
      // A backslash as the last byte leaves nothing to escape. The check also keeps the following
      // get_next_code_point inside the input.
      if (regexp_position == input_.size() - 1) {
        return process_error(regexp_start, index_, "backslash at the end of a regexp group");
      }
      get_next_code_point();
      if (!is_ascii(code_point_)) {
        return process_error(regexp_start, index_, "non-ASCII code point in a regexp group");
      }
      // The escaped code point is skipped, so an escaped ")" or "(" never changes the depth.
      regexp_position = next_index_;
      continue;
    }
    if (code_point_ == U')') {
      // 2.5.
      if (--depth == 0) {
        regexp_position = next_index_;
        break;
      }
    } else if (code_point_ == U'(') {
      // 2.6. Nested groups must be non-capturing or lookarounds: "(?".
      ++depth;
      // A "(" as the last byte cannot be followed by "?". The check also keeps the peek below in
      // range.
      if (regexp_position == input_.size() - 1) {
        return process_error(regexp_start, index_, "unclosed regexp group");
      }
      const std::size_t temporary_position = next_index_;
      get_next_code_point();
      if (code_point_ != U'?') {
        return process_error(regexp_start, index_, "capturing group inside a regexp group");
      }
      // The peek is undone so "?" is read again as an ordinary code point; it is no longer at the
      // start, so step 2.3 does not reject it. "(a(?:b))" passes while "(a(b))" fails.
      next_index_ = temporary_position;
    }
    // 2.7.
    regexp_position = next_index_;
  }
  // 4. Unbalanced.
  if (depth != 0) return process_error(regexp_start, index_, "unclosed regexp group");
  // 5-6. Empty "()" is an error.
  const std::size_t regexp_length = regexp_position - regexp_start - 1;
  // regexp_position is past the closing ")", so one is subtracted: for "(a)" the start is 1 and
  // the position 3, giving length 1 and value "a".
  if (regexp_length == 0) return process_error(regexp_start, index_, "empty regexp group");
  // 7.
  add_token(TokenType::Regexp, regexp_position, regexp_start, regexp_length);
  return true;
}

// https://urlpattern.spec.whatwg.org/#tokenize
std::expected<std::vector<Token>, ParseError> Tokenizer::run() {
  // 2. Walk the input one code point at a time.
  while (index_ < input_.size()) {
    // 2.1.
    seek_and_get_next_code_point(index_);
    bool ok = true;
    switch (code_point_) {
      case U'*':  // 2.2.
        add_token(TokenType::Asterisk);
        break;
      case U'+':  // 2.3.
      case U'?':
        add_token(TokenType::OtherModifier);
        break;
      // The EscapedChar token's value is only the escaped code point, without the backslash, while
      // its index is the backslash's.
      case U'\\': {  // 2.4. An escaped code point; a lone trailing backslash is an error.
        if (index_ == input_.size() - 1) {
          ok = process_error(next_index_, index_, "backslash at the end of the pattern");
          break;
        }
        const std::size_t escaped_index = next_index_;
        get_next_code_point();
        add_token(TokenType::EscapedChar, next_index_, escaped_index);
        break;
      }
      case U'{':  // 2.5.
        add_token(TokenType::Open);
        break;
      case U'}':  // 2.6.
        add_token(TokenType::Close);
        break;
      case U':':  // 2.7.
        ok = tokenize_name();
        break;
      case U'(':  // 2.8.
        ok = tokenize_regexp();
        break;
      // Any other code point, including a multi-byte one, becomes one Char token.
      default:  // 2.9.
        add_token(TokenType::Char);
        break;
    }
    if (!ok) return std::unexpected(error_);
  }
  // 3.
  add_token(TokenType::End, index_, index_);
  return std::move(tokens_);
}

}  // namespace

std::expected<std::vector<Token>, ParseError> tokenize(std::string_view input,
                                                       TokenizePolicy policy) {
  return Tokenizer(input, policy).run();
}

// https://urlpattern.spec.whatwg.org/#is-a-valid-name-code-point
bool is_valid_name_code_point(char32_t code_point, bool first) {
  // 1. The first code point: an identifier start, "$" or "_".
  if (first) {
    return code_point == U'$' || code_point == U'_' || is_identifier_start(code_point);
  }
  // 2. Later ones: an identifier part, "$", ZWNJ or ZWJ.
  return code_point == U'$' || code_point == U'\u200C' || code_point == U'\u200D' ||
         is_identifier_continue(code_point);
}

}  // namespace shell::web

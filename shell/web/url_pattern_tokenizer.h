// The URL Pattern tokenizer (https://urlpattern.spec.whatwg.org/#tokenizing).
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "shell/web/parse_error.h"

namespace shell::web {

// https://urlpattern.spec.whatwg.org/#token-type
enum class TokenType {
  Open,
  Close,
  Regexp,
  Name,
  Char,
  EscapedChar,
  OtherModifier,
  Asterisk,
  End,
  InvalidChar,
};

// https://urlpattern.spec.whatwg.org/#token. `index` is a byte offset into the tokenized input.
struct Token {
  TokenType type = TokenType::InvalidChar;
  std::size_t index = 0;
  std::string value;
};

// https://urlpattern.spec.whatwg.org/#tokenize-policy
enum class TokenizePolicy { Strict, Lenient };

// https://urlpattern.spec.whatwg.org/#tokenize. `input` must be well-formed UTF-8.
std::expected<std::vector<Token>, ParseError> tokenize(std::string_view input,
                                                       TokenizePolicy policy);

// https://urlpattern.spec.whatwg.org/#is-a-valid-name-code-point
bool is_valid_name_code_point(char32_t code_point, bool first);

// Unicode ID_Start and ID_Continue; platform files answer them.
bool is_identifier_start(char32_t code_point);
bool is_identifier_continue(char32_t code_point);

}  // namespace shell::web

// Glob patterns for window labels and the addresses the opener may hand to the system.
//
// The whole text must match. "*" matches any run of characters ("/" and the empty run included),
// "?" any one character, "[abc]", "[a-z]" one character of the set, "[!abc]" one character
// outside it (a "]" right after "[" or "[!" is a member). "/" and "\" each match either "/" or
// "\"; every other character matches itself, letter case significant. Characters are UTF-8 code
// points; a byte that is not part of a valid sequence counts as one character of its own.
// A "[" without its closing "]", or a range whose ends are reversed, is a compile error.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "shell/web/parse_error.h"

namespace shell::web {

class Glob {
 public:
  static std::expected<Glob, ParseError> compile(std::string_view pattern);

  // No allocation: matching walks the compiled tokens over the text.
  bool matches(std::string_view text) const;

  const std::string& pattern() const { return pattern_; }

 private:
  enum class Kind : std::uint8_t { Literal, Separator, AnyOne, AnyRun, Set };
  struct Token {
    Kind kind;
    char32_t ch = 0;        // Literal
    std::uint32_t set = 0;  // Set: index into sets_
  };
  struct Range {
    char32_t first;
    char32_t last;
  };
  struct CharSet {
    std::vector<Range> ranges;
    bool negated = false;
    bool contains(char32_t c) const;
  };

  bool token_matches(const Token& token, char32_t c) const;

  std::string pattern_;
  std::vector<Token> tokens_;
  std::vector<CharSet> sets_;
};

}  // namespace shell::web

/*
 * Runs two text passes on a pattern before an engine compiles it. check_regex_escapes rejects
 * escapes of letters or digits outside a known list. rewrite_empty_classes spells out ECMAScript's
 * empty classes, copying escaped pairs and anything inside brackets unchanged.
 */
#include "shell/web/regex.h"

#include <cstddef>

namespace shell::web {

// https://tc39.es/ecma262/#prod-CharacterEscape with the [+UnicodeMode] parameter: letters and
// digits may only start the escapes listed here.
std::expected<void, ParseError> check_regex_escapes(std::string_view pattern) {
  constexpr std::string_view kKnownLetterEscapes = "dDwWsSbBfnrtvcxupPk0123456789";
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '\\') continue;
    // A lone trailing backslash is refused. Otherwise the escaped character is consumed, so a
    // doubled backslash followed by d counts as an escaped backslash and a plain d.
    if (i + 1 == pattern.size()) return std::unexpected(ParseError{"\\ at end of pattern"});
    const char c = pattern[++i];
    const bool alphanumeric =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (alphanumeric && kKnownLetterEscapes.find(c) == std::string_view::npos) {
      return std::unexpected(ParseError{std::string("invalid escape \\") + c});
    }
  }
  return {};
}

std::string rewrite_empty_classes(std::string_view pattern) {
  std::string out;
  out.reserve(pattern.size());
  std::size_t class_depth = 0;  // brackets nest in ECMAScript's unicode-sets mode
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\' && i + 1 < pattern.size()) {
      out += pattern.substr(i, 2);
      ++i;
      continue;
    }
    // Only at depth zero, so in "[a[]]" the inner "[]" is kept as written and merely nests.
    if (c == '[' && class_depth == 0) {
      if (pattern.substr(i, 3) == "[^]") {
        out += "[\\s\\S]";
        i += 2;
        continue;
      }
      if (pattern.substr(i, 2) == "[]") {
        out += "(?!)";
        i += 1;
        continue;
      }
    }
    if (c == '[') ++class_depth;
    if (c == ']' && class_depth > 0) --class_depth;
    out += c;
  }
  return out;
}

}  // namespace shell::web

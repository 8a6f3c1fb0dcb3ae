// URL Pattern's pattern strings: parsing into parts, and turning parts back into a regular
// expression and a normalized pattern string
// (https://urlpattern.spec.whatwg.org/#parsing-patterns).
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/web/parse_error.h"

namespace shell::web {

// https://urlpattern.spec.whatwg.org/#part-type
enum class PartType { FixedText, Regexp, SegmentWildcard, FullWildcard };

// https://urlpattern.spec.whatwg.org/#part-modifier
enum class PartModifier { None, Optional, ZeroOrMore, OneOrMore };

// https://urlpattern.spec.whatwg.org/#part
struct Part {
  PartType type = PartType::FixedText;
  // Encoded text for FixedText and the regexp source for Regexp. It is empty for both wildcard
  // types, whose regexp is derived from the options when needed.
  std::string value;
  PartModifier modifier = PartModifier::None;
  // Empty for fixed text; groups written without a name get decimal numbers starting at "0".
  std::string name;
  // Encoded but unescaped; the generators escape prefix and suffix when writing them out.
  std::string prefix;
  std::string suffix;
};

// https://urlpattern.spec.whatwg.org/#options. A delimiter or prefix of 0 stands for "".
struct PatternOptions {
  // Characters a segment wildcard may not match: with '/' the wildcard becomes "[^\/]+?".
  char delimiter = 0;
  // A single character that, written just before a name or regexp, is kept as that part's prefix
  // instead of becoming fixed text.
  char prefix = 0;
  // None of the functions declared below read it.
  bool ignore_case = false;
};

inline constexpr PatternOptions kDefaultOptions{};
// Hostnames split on '.' but keep no prefix; pathnames split on '/' and keep a leading '/' as
// prefix.
inline constexpr PatternOptions kHostnameOptions{'.', 0, false};
inline constexpr PatternOptions kPathnameOptions{'/', '/', false};

// https://urlpattern.spec.whatwg.org/#encoding-callback
using EncodingCallback = std::function<std::expected<std::string, ParseError>(std::string_view)>;

// https://urlpattern.spec.whatwg.org/#parse-a-pattern-string. `input` must be well-formed UTF-8.
std::expected<std::vector<Part>, ParseError> parse_pattern_string(std::string_view input,
                                                                  const PatternOptions& options,
                                                                  const EncodingCallback& encode);

// https://urlpattern.spec.whatwg.org/#generate-a-regular-expression-and-name-list
struct RegexAndNames {
  // Anchored with "^" and "$".
  std::string regular_expression;
  // One name per part that is not fixed text, in the order of the parts.
  std::vector<std::string> names;
};
RegexAndNames generate_regular_expression_and_name_list(const std::vector<Part>& parts,
                                                        const PatternOptions& options);

// https://urlpattern.spec.whatwg.org/#generate-a-pattern-string
std::string generate_pattern_string(const std::vector<Part>& parts, const PatternOptions& options);

// https://urlpattern.spec.whatwg.org/#escape-a-pattern-string
std::string escape_pattern_string(std::string_view input);

// https://urlpattern.spec.whatwg.org/#escape-a-regexp-string
std::string escape_regexp_string(std::string_view input);

// https://urlpattern.spec.whatwg.org/#full-wildcard-regexp-value
inline constexpr std::string_view kFullWildcardRegexpValue = ".*";

}  // namespace shell::web

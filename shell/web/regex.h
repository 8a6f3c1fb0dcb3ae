// The regular expressions of URL Pattern components, behind a small interface: ICU on Linux,
// std::wregex (ECMAScript grammar) on Windows, where ICU is not available. Patterns follow the
// ECMAScript grammar; escapes that ECMAScript's Unicode mode rejects are rejected on both.
// Input and captures are UTF-8.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/web/parse_error.h"

namespace shell::web {

enum class IgnoreCase { No, Yes };

class Regex {
 public:
  static std::expected<Regex, ParseError> compile(std::string_view pattern,
                                                  IgnoreCase ignore_case = IgnoreCase::No);

  // Whether the whole of `input` matches; then the text of each capture group in order
  // (nothing for a group that took no part in the match).
  std::optional<std::vector<std::optional<std::string>>> match(std::string_view input) const;
  bool matches(std::string_view input) const;

  // The engine's compiled form; immutable once built, so matches may run on several threads.
  class Engine;

 private:
  explicit Regex(std::shared_ptr<const Engine> engine) : engine_(std::move(engine)) {}
  std::shared_ptr<const Engine> engine_;
};

// The pattern with ECMAScript's empty classes, which not every engine knows, spelled out:
// "[^]" (any code point) as "[\s\S]" and "[]" (nothing) as "(?!)".
std::string rewrite_empty_classes(std::string_view pattern);

// Rejects an identity escape of a letter or digit that ECMAScript's Unicode mode does not
// know (such as "\m" or "\H"), which the engines would otherwise accept.
std::expected<void, ParseError> check_regex_escapes(std::string_view pattern);

}  // namespace shell::web

// One compiled URL Pattern component (https://urlpattern.spec.whatwg.org/#component).
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/web/regex.h"
#include "shell/web/url_pattern.h"
#include "shell/web/url_pattern_parts.h"

namespace shell::web {

class Component {
 public:
  // https://urlpattern.spec.whatwg.org/#compile-a-component
  static std::expected<Component, ParseError> compile(std::string_view input,
                                                      const EncodingCallback& encode,
                                                      const PatternOptions& options);

  // RegExpBuiltinExec of the component's expression: the captures, or nothing.
  std::optional<std::vector<std::optional<std::string>>> exec(std::string_view input) const;
  bool matches(std::string_view input) const;

  // https://urlpattern.spec.whatwg.org/#create-a-component-match-result
  UrlPatternComponentResult match_result(std::string_view input,
                                         std::vector<std::optional<std::string>> captures) const;

  const std::string& pattern_string() const { return pattern_string_; }
  bool has_regexp_groups() const { return has_regexp_groups_; }

 private:
  // Most components are "*", plain text, or plain text then "*" (a path such as "/*" or
  // "/app/*"): those are decided without the regex engine. `exact_text_` holds the text, or
  // the text before the "*".
  enum class Shortcut { None, Anything, ExactText, TextThenAnything };

  std::string pattern_string_;
  std::optional<Regex> regex_;
  std::vector<std::string> group_names_;
  bool has_regexp_groups_ = false;
  Shortcut shortcut_ = Shortcut::None;
  std::string exact_text_;
};

// https://urlpattern.spec.whatwg.org/#protocol-component-matches-a-special-scheme
bool protocol_component_matches_a_special_scheme(const Component& protocol);

}  // namespace shell::web

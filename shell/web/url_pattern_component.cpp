#include "shell/web/url_pattern_component.h"

namespace shell::web {
namespace {

// What "." does not match (without the regex engine's help): ECMAScript's line terminators.
bool has_line_terminator(std::string_view text) {
  return text.find_first_of("\n\r") != std::string_view::npos ||
         text.find("\xE2\x80\xA8") != std::string_view::npos ||
         text.find("\xE2\x80\xA9") != std::string_view::npos;
}

bool is_plain_text(const Part& part) {
  return part.type == PartType::FixedText && part.modifier == PartModifier::None;
}

// Fixed text followed by one "*" without modifier or suffix (the "*" may carry a prefix, as the
// "/" of "/*" does in a pathname): the text the input must start with, or nothing for other shapes.
std::optional<std::string> text_before_final_wildcard(const std::vector<Part>& parts) {
  if (parts.empty()) return std::nullopt;
  const Part& last = parts.back();
  if (last.type != PartType::FullWildcard || last.modifier != PartModifier::None ||
      !last.suffix.empty()) {
    return std::nullopt;
  }
  std::string text;
  for (std::size_t index = 0; index + 1 < parts.size(); ++index) {
    if (!is_plain_text(parts[index])) return std::nullopt;
    text += parts[index].value;
  }
  return text + last.prefix;
}

}  // namespace

// https://urlpattern.spec.whatwg.org/#compile-a-component
std::expected<Component, ParseError> Component::compile(std::string_view input,
                                                        const EncodingCallback& encode,
                                                        const PatternOptions& options) {
  // 1.
  auto parts = parse_pattern_string(input, options, encode);
  if (!parts) return std::unexpected(parts.error());
  // 2.
  RegexAndNames generated = generate_regular_expression_and_name_list(*parts, options);
  Component component;
  // 3-4.
  auto regex = Regex::compile(generated.regular_expression,
                              options.ignore_case ? IgnoreCase::Yes : IgnoreCase::No);
  if (!regex) return std::unexpected(ParseError{regex.error().message});
  component.regex_ = std::move(*regex);
  // 5.
  component.pattern_string_ = generate_pattern_string(*parts, options);
  component.group_names_ = std::move(generated.names);
  // 6.
  for (const Part& part : *parts) {
    if (part.type == PartType::Regexp) component.has_regexp_groups_ = true;
  }
  // "*" alone matches any text without a line terminator; text without modifiers matches
  // itself only; text then "*" matches what starts with the text and has no line terminator
  // after it. Comparing text is exact, so not when case is ignored.
  if (parts->size() == 1 && (*parts)[0].type == PartType::FullWildcard &&
      (*parts)[0].modifier == PartModifier::None && (*parts)[0].prefix.empty() &&
      (*parts)[0].suffix.empty()) {
    component.shortcut_ = Shortcut::Anything;
  } else if (!options.ignore_case &&
             (parts->empty() || (parts->size() == 1 && is_plain_text((*parts)[0])))) {
    component.shortcut_ = Shortcut::ExactText;
    if (!parts->empty()) component.exact_text_ = (*parts)[0].value;
  } else if (auto text = text_before_final_wildcard(*parts); text && !options.ignore_case) {
    component.shortcut_ = Shortcut::TextThenAnything;
    component.exact_text_ = std::move(*text);
  }
  // 7.
  return component;
}

std::optional<std::vector<std::optional<std::string>>> Component::exec(
    std::string_view input) const {
  switch (shortcut_) {
    case Shortcut::Anything:
      if (has_line_terminator(input)) break;
      return std::vector<std::optional<std::string>>{std::string(input)};
    case Shortcut::ExactText:
      if (input != exact_text_) return std::nullopt;
      return std::vector<std::optional<std::string>>{};
    case Shortcut::TextThenAnything: {
      if (!input.starts_with(exact_text_)) return std::nullopt;
      const std::string_view rest = input.substr(exact_text_.size());
      if (has_line_terminator(rest)) return std::nullopt;
      return std::vector<std::optional<std::string>>{std::string(rest)};
    }
    case Shortcut::None:
      break;
  }
  return regex_->match(input);
}

bool Component::matches(std::string_view input) const {
  switch (shortcut_) {
    case Shortcut::Anything:
      if (has_line_terminator(input)) break;
      return true;
    case Shortcut::ExactText:
      return input == exact_text_;
    case Shortcut::TextThenAnything:
      return input.starts_with(exact_text_) &&
             !has_line_terminator(input.substr(exact_text_.size()));
    case Shortcut::None:
      break;
  }
  return regex_->matches(input);
}

// https://urlpattern.spec.whatwg.org/#create-a-component-match-result
UrlPatternComponentResult Component::match_result(
    std::string_view input, std::vector<std::optional<std::string>> captures) const {
  // 1-2.
  UrlPatternComponentResult result;
  result.input = std::string(input);
  // 3-5. Group i of the expression is the i-th name.
  for (std::size_t index = 0; index < captures.size() && index < group_names_.size(); ++index) {
    result.groups.emplace_back(group_names_[index], std::move(captures[index]));
  }
  // 6.
  return result;
}

// https://urlpattern.spec.whatwg.org/#protocol-component-matches-a-special-scheme
bool protocol_component_matches_a_special_scheme(const Component& protocol) {
  // 1-3.
  for (const std::string_view scheme : {"ftp", "file", "http", "https", "ws", "wss"}) {
    if (protocol.matches(scheme)) return true;
  }
  return false;
}

}  // namespace shell::web

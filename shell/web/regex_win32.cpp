// The std::wregex engine (ECMAScript grammar over UTF-16 code units). It lacks what ECMAScript
// added later (Unicode properties, set operations in brackets, named groups, lookbehind), so
// patterns using them fail to compile or match differently here.
#include <regex>

#include "shell/web/regex.h"
#include "shell/web/utf.h"

namespace shell::web {

class Regex::Engine {
 public:
  explicit Engine(std::wregex regex) : regex_(std::move(regex)) {}
  const std::wregex& regex() const { return regex_; }

 private:
  std::wregex regex_;
};

std::expected<Regex, ParseError> Regex::compile(std::string_view pattern, IgnoreCase ignore_case) {
  if (auto checked = check_regex_escapes(pattern); !checked) {
    return std::unexpected(checked.error());
  }
  auto flags = std::regex_constants::ECMAScript;
  if (ignore_case == IgnoreCase::Yes) flags |= std::regex_constants::icase;
  try {
    return Regex(std::make_shared<const Engine>(
        std::wregex(wide_from_utf8(rewrite_empty_classes(pattern)), flags)));
  } catch (const std::regex_error& error) {
    return std::unexpected(ParseError{std::string("invalid regular expression \"") +
                                      std::string(pattern) + "\": " + error.what()});
  }
}

std::optional<std::vector<std::optional<std::string>>> Regex::match(std::string_view input) const {
  const std::wstring text = wide_from_utf8(input);
  std::wsmatch found;
  try {
    if (!std::regex_match(text, found, engine_->regex())) return std::nullopt;
  } catch (const std::regex_error&) {
    return std::nullopt;  // too complex for the engine: counts as no match
  }
  std::vector<std::optional<std::string>> groups;
  for (std::size_t group = 1; group < found.size(); ++group) {
    if (found[group].matched) {
      groups.emplace_back(utf8_from_wide(found[group].str()));
    } else {
      groups.emplace_back();
    }
  }
  return groups;
}

bool Regex::matches(std::string_view input) const {
  const std::wstring text = wide_from_utf8(input);
  try {
    return std::regex_match(text, engine_->regex());
  } catch (const std::regex_error&) {
    return false;
  }
}

}  // namespace shell::web

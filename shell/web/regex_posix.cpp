// The ICU engine: ICU's regular expressions know Unicode properties, set operations in brackets,
// lookarounds and named groups, as URL Pattern's regexp groups may use them.
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "shell/web/regex.h"

namespace shell::web {

namespace {

// Nested quantifiers such as "(?:.*)*" (which "**" in a pattern gives) can backtrack for ages on
// an input that does not match. ICU stops after this many of its steps (some milliseconds each)
// and the input then counts as not matching.
constexpr std::int32_t kMatchTimeLimit = 200;

std::unique_ptr<icu::RegexMatcher> make_matcher(const icu::RegexPattern& pattern,
                                                const icu::UnicodeString& text) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(text, status));
  if (U_FAILURE(status) || !matcher) return nullptr;
  matcher->setTimeLimit(kMatchTimeLimit, status);
  return matcher;
}

}  // namespace

class Regex::Engine {
 public:
  explicit Engine(std::unique_ptr<icu::RegexPattern> pattern) : pattern_(std::move(pattern)) {}
  const icu::RegexPattern& pattern() const { return *pattern_; }

 private:
  std::unique_ptr<icu::RegexPattern> pattern_;
};

std::expected<Regex, ParseError> Regex::compile(std::string_view pattern, IgnoreCase ignore_case) {
  if (auto checked = check_regex_escapes(pattern); !checked) {
    return std::unexpected(checked.error());
  }
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(rewrite_empty_classes(pattern));
  UErrorCode status = U_ZERO_ERROR;
  UParseError parse_error{};
  const std::uint32_t flags = ignore_case == IgnoreCase::Yes ? UREGEX_CASE_INSENSITIVE : 0;
  std::unique_ptr<icu::RegexPattern> compiled(
      icu::RegexPattern::compile(text, flags, parse_error, status));
  if (U_FAILURE(status) || !compiled) {
    return std::unexpected(ParseError{std::string("invalid regular expression \"") +
                                      std::string(pattern) + "\": " + u_errorName(status)});
  }
  return Regex(std::make_shared<const Engine>(std::move(compiled)));
}

std::optional<std::vector<std::optional<std::string>>> Regex::match(std::string_view input) const {
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(input.data(), static_cast<std::int32_t>(input.size())));
  UErrorCode status = U_ZERO_ERROR;
  // A matcher holds the match state, so each call makes its own; the pattern is shared.
  const auto matcher = make_matcher(engine_->pattern(), text);
  if (!matcher || !matcher->matches(status) || U_FAILURE(status)) {
    return std::nullopt;
  }
  std::vector<std::optional<std::string>> groups;
  const std::int32_t count = matcher->groupCount();
  groups.reserve(static_cast<std::size_t>(count));
  for (std::int32_t group = 1; group <= count; ++group) {
    if (matcher->start(group, status) < 0 || U_FAILURE(status)) {
      groups.emplace_back();
      status = U_ZERO_ERROR;
      continue;
    }
    std::string value;
    matcher->group(group, status).toUTF8String(value);
    groups.emplace_back(std::move(value));
  }
  return groups;
}

bool Regex::matches(std::string_view input) const {
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(input.data(), static_cast<std::int32_t>(input.size())));
  UErrorCode status = U_ZERO_ERROR;
  const auto matcher = make_matcher(engine_->pattern(), text);
  return matcher && matcher->matches(status) && U_SUCCESS(status);
}

}  // namespace shell::web

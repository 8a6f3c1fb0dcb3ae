/*
 * Parses semantic version text into a SemVer and writes one back out. parse moves one position
 * through the text: parse_number reads major, minor and patch, with a dot required before minor
 * and patch. It then reads an optional pre-release part that ends at "+" or at the end of the
 * text, and then an optional build part that takes the rest. Each helper returns only a reason,
 * and fail wraps it with the whole text into a ParseError. to_string writes "-" and "+" only when
 * their identifier lists are non-empty.
 */
#include "shell/web/semver.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace shell::web {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

std::unexpected<ParseError> fail(std::string_view text, std::string_view why) {
  return std::unexpected(
      ParseError{"invalid semantic version \"" + std::string(text) + "\": " + std::string(why)});
}

// One of major, minor, patch: digits, no leading zero, at most 2^64-1. Advances `pos`.
std::expected<std::uint64_t, std::string_view> parse_number(std::string_view text,
                                                            std::size_t& pos) {
  const std::size_t start = pos;
  std::uint64_t value = 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  while (pos < text.size() && is_digit(text[pos])) {
    const auto digit = static_cast<std::uint64_t>(text[pos] - '0');
    // value * 10 + digit fits exactly when value <= (kMax - digit) / 10. With value
    // 1844674407370955161, the digit 5 is accepted and gives 2^64-1, while the digit 6 gives a
    // limit of 1844674407370955160 and fails.
    if (value > (kMax - digit) / 10) return std::unexpected("number too large");
    value = value * 10 + digit;
    ++pos;
  }
  if (pos == start) return std::unexpected("expected a number");
  // The empty check must come first, because text[start] is out of range when no digit was read at
  // the end of the text. A lone "0" passes, but "01" fails.
  if (text[start] == '0' && pos - start > 1) return std::unexpected("leading zero in a number");
  return value;
}

// Dot-separated identifiers up to `end`; pre-release numeric identifiers may not have a
// leading zero, build identifiers may.
std::expected<std::vector<std::string>, std::string_view> parse_identifiers(
    std::string_view part, bool numeric_without_leading_zero) {
  std::vector<std::string> identifiers;
  std::size_t start = 0;
  while (true) {
    std::size_t end = part.find('.', start);
    if (end == std::string_view::npos) end = part.size();
    const std::string_view identifier = part.substr(start, end - start);
    // Catches "1.0.0-", "1.0.0-a..b" and a trailing dot.
    if (identifier.empty()) return std::unexpected("empty identifier");
    bool numeric = true;
    for (const char c : identifier) {
      if (!is_identifier_char(c)) return std::unexpected("unexpected character");
      numeric = numeric && is_digit(c);
    }
    // Only all-digit identifiers count as numeric, so "01" fails in a pre-release while "0a" and
    // "0" pass.
    if (numeric_without_leading_zero && numeric && identifier.size() > 1 && identifier[0] == '0') {
      return std::unexpected("leading zero in a numeric identifier");
    }
    identifiers.emplace_back(identifier);
    if (end == part.size()) break;
    start = end + 1;
  }
  return identifiers;
}

}  // namespace

std::expected<SemVer, ParseError> SemVer::parse(std::string_view text) {
  SemVer version;
  std::size_t pos = 0;
  // Lets one loop fill the three numbers in order.
  std::uint64_t* const parts[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    if (i > 0) {
      if (pos >= text.size() || text[pos] != '.') return fail(text, "expected \".\"");
      ++pos;
    }
    const auto number = parse_number(text, pos);
    if (!number) return fail(text, number.error());
    *parts[i] = *number;
  }
  if (pos < text.size() && text[pos] == '-') {
    // find returns npos when there is no "+", and min clamps that to the end. For "1.2.3-rc.1+b5",
    // pos is 5 and end is 10, so the part is "rc.1".
    const std::size_t end = std::min(text.find('+', pos), text.size());
    auto identifiers = parse_identifiers(text.substr(pos + 1, end - pos - 1), true);
    if (!identifiers) return fail(text, identifiers.error());
    version.pre_release = std::move(*identifiers);
    pos = end;
  }
  // The build part runs to the end, so "-" is allowed inside it, while a second "+" fails as an
  // unexpected character.
  if (pos < text.size() && text[pos] == '+') {
    auto identifiers = parse_identifiers(text.substr(pos + 1), false);
    if (!identifiers) return fail(text, identifiers.error());
    version.build = std::move(*identifiers);
    pos = text.size();
  }
  if (pos != text.size()) return fail(text, "unexpected character after the patch number");
  return version;
}

std::string SemVer::to_string() const {
  std::string text =
      std::to_string(major) + '.' + std::to_string(minor) + '.' + std::to_string(patch);
  // Writes `lead` before the first identifier and "." between the others, so an empty list adds
  // nothing.
  const auto append = [&text](char lead, const std::vector<std::string>& identifiers) {
    for (std::size_t i = 0; i < identifiers.size(); ++i) {
      text += i == 0 ? lead : '.';
      text += identifiers[i];
    }
  };
  append('-', pre_release);
  append('+', build);
  return text;
}

}  // namespace shell::web

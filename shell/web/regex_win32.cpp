// The std::wregex engine (ECMAScript grammar over UTF-16 code units). It lacks what ECMAScript
// added later (Unicode properties, set operations in brackets, named groups, lookbehind), so
// patterns using them fail to compile or match differently here.
#include <regex>

#include "shell/web/regex.h"
#include "shell/web/utf8.h"

namespace shell::web {
namespace {

std::wstring to_wide(std::string_view utf8) {
  std::wstring out;
  out.reserve(utf8.size());
  for (const char32_t c : utf8_decode(utf8)) {
    if (c >= 0x10000) {
      out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<wchar_t>(c);
    }
  }
  return out;
}

std::string to_utf8(std::wstring_view wide) {
  std::string out;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t c = static_cast<char16_t>(wide[i]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size()) {
      const char32_t low = static_cast<char16_t>(wide[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    utf8_append(out, c);
  }
  return out;
}

}  // namespace

class Regex::Engine {
 public:
  explicit Engine(std::wregex regex) : regex_(std::move(regex)) {}
  const std::wregex& regex() const { return regex_; }

 private:
  std::wregex regex_;
};

std::expected<Regex, RegexError> Regex::compile(std::string_view pattern, IgnoreCase ignore_case) {
  if (auto checked = check_regex_escapes(pattern); !checked) {
    return std::unexpected(checked.error());
  }
  auto flags = std::regex_constants::ECMAScript;
  if (ignore_case == IgnoreCase::Yes) flags |= std::regex_constants::icase;
  try {
    return Regex(std::make_shared<const Engine>(
        std::wregex(to_wide(rewrite_empty_classes(pattern)), flags)));
  } catch (const std::regex_error& error) {
    return std::unexpected(RegexError{std::string("invalid regular expression \"") +
                                      std::string(pattern) + "\": " + error.what()});
  }
}

std::optional<std::vector<std::optional<std::string>>> Regex::match(std::string_view input) const {
  const std::wstring text = to_wide(input);
  std::wsmatch found;
  try {
    if (!std::regex_match(text, found, engine_->regex())) return std::nullopt;
  } catch (const std::regex_error&) {
    return std::nullopt;  // too complex for the engine: counts as no match
  }
  std::vector<std::optional<std::string>> groups;
  for (std::size_t group = 1; group < found.size(); ++group) {
    if (found[group].matched) {
      groups.emplace_back(to_utf8(found[group].str()));
    } else {
      groups.emplace_back();
    }
  }
  return groups;
}

bool Regex::matches(std::string_view input) const {
  const std::wstring text = to_wide(input);
  try {
    return std::regex_match(text, engine_->regex());
  } catch (const std::regex_error&) {
    return false;
  }
}

}  // namespace shell::web

#include <windows.h>

#include <algorithm>

#include "shell/web/idna.h"
#include "shell/web/utf.h"

namespace shell::web {
namespace {

// UTS #46 maps these full stops to "."; labels are converted one by one below.
bool is_label_separator(char32_t c) {
  return c == U'.' || c == 0x3002 || c == 0xFF0E || c == 0xFF61;
}

bool is_ascii_label(std::u32string_view label) {
  return std::ranges::all_of(label, [](char32_t c) { return c < 0x80; });
}

char32_t ascii_lower(char32_t c) {
  return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

// One label through IdnToAscii. IdnToAscii also checks lengths and hyphens, which the URL
// Standard does not; converting label by label keeps empty labels out of its way.
std::expected<std::string, ParseError> label_to_ascii(std::u32string_view label) {
  const std::wstring wide = wide_from_utf8(utf8_encode(label));
  wchar_t buffer[256];
  const int length = IdnToAscii(0, wide.data(), static_cast<int>(wide.size()), buffer,
                                static_cast<int>(std::size(buffer)));
  if (length <= 0) return std::unexpected(ParseError{"invalid international domain name"});
  std::string out;
  for (int i = 0; i < length; ++i) {
    if (buffer[i] >= 0x80) return std::unexpected(ParseError{"invalid international domain name"});
    out.push_back(static_cast<char>(ascii_lower(buffer[i])));
  }
  return out;
}

// An ASCII "xn--" label must hold valid Punycode whose Unicode form is valid.
bool is_valid_punycode_label(std::u32string_view label) {
  const std::wstring wide = wide_from_utf8(utf8_encode(label));
  wchar_t buffer[256];
  return IdnToUnicode(0, wide.data(), static_cast<int>(wide.size()), buffer,
                      static_cast<int>(std::size(buffer))) > 0;
}

bool starts_with_ace_prefix(std::u32string_view label) {
  return label.size() >= 4 && ascii_lower(label[0]) == 'x' && ascii_lower(label[1]) == 'n' &&
         label[2] == '-' && label[3] == '-';
}

}  // namespace

std::expected<std::string, ParseError> uts46_to_ascii(std::string_view input) {
  const std::u32string domain = utf8_decode(apply_recent_idna_mappings(input));
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const auto separator = std::find_if(domain.begin() + static_cast<std::ptrdiff_t>(start),
                                        domain.end(), is_label_separator);
    const std::size_t end = static_cast<std::size_t>(separator - domain.begin());
    const std::u32string_view label = std::u32string_view(domain).substr(start, end - start);
    if (is_ascii_label(label)) {
      if (starts_with_ace_prefix(label) && !is_valid_punycode_label(label)) {
        return std::unexpected(ParseError{"invalid international domain name"});
      }
      for (const char32_t c : label) out.push_back(static_cast<char>(ascii_lower(c)));
    } else {
      auto converted = label_to_ascii(label);
      if (!converted) return std::unexpected(converted.error());
      out += *converted;
    }
    if (separator == domain.end()) return out;
    out.push_back('.');
    start = end + 1;
  }
}

}  // namespace shell::web

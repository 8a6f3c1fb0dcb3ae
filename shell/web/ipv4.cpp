#include "shell/web/ipv4.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "shell/web/url.h"

namespace shell::web {
namespace {

constexpr std::uint64_t kTooLarge = std::uint64_t{1} << 40;

int digit_value(char c, int radix) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < radix ? value : -1;
}

// https://url.spec.whatwg.org/#ipv4-number-parser; values beyond 32 bits are clamped, which
// keeps them too large without overflowing on long inputs.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  // 1. An empty part is no number.
  if (input.empty()) return std::nullopt;
  // 3-5. "0x"/"0X" means hexadecimal, a leading "0" octal.
  int radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  // 6. "0x" alone is zero.
  if (input.empty()) return 0;
  // 7-9. Every remaining character must be a digit of the radix.
  std::uint64_t value = 0;
  for (const char c : input) {
    const int digit = digit_value(c, radix);
    if (digit < 0) return std::nullopt;
    value = std::min(value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit),
                     kTooLarge);
  }
  return value;
}

std::vector<std::string_view> split_on_dots(std::string_view input) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = input.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(input.substr(start));
      return parts;
    }
    parts.push_back(input.substr(start, dot - start));
    start = dot + 1;
  }
}

}  // namespace

// https://url.spec.whatwg.org/#ends-in-a-number-checker
bool ends_in_a_number(std::string_view input) {
  // 1-2. Split on dots and drop one trailing empty part.
  if (input.ends_with('.')) {
    if (input.size() == 1) return false;
    input.remove_suffix(1);
  }
  const std::size_t dot = input.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? input : input.substr(dot + 1);
  // 4. Only ASCII digits.
  if (!last.empty() && std::ranges::all_of(last, [](char c) { return c >= '0' && c <= '9'; })) {
    return true;
  }
  // 5. Anything else the IPv4 number parser accepts (that is, "0x" and hex digits).
  return parse_ipv4_number(last).has_value();
}

// https://url.spec.whatwg.org/#concept-ipv4-parser
std::expected<std::uint32_t, ParseError> parse_ipv4(std::string_view input) {
  const auto invalid = std::unexpected(ParseError{"invalid IPv4 address"});
  // 1-2. Split on dots; one trailing empty part is allowed.
  std::vector<std::string_view> parts = split_on_dots(input);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  // 3. At most four parts.
  if (parts.size() > 4) return invalid;
  // 4-5. Every part is a number.
  std::vector<std::uint64_t> numbers;
  for (const std::string_view part : parts) {
    const std::optional<std::uint64_t> number = parse_ipv4_number(part);
    if (!number) return invalid;
    numbers.push_back(*number);
  }
  // 7. Every part but the last is one byte.
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return invalid;
  }
  // 8. The last part fills the bytes left over.
  if (numbers.back() >= (std::uint64_t{1} << (8 * (5 - numbers.size())))) return invalid;
  // 9-13. Combine.
  std::uint64_t address = numbers.back();
  for (std::size_t counter = 0; counter + 1 < numbers.size(); ++counter) {
    address += numbers[counter] << (8 * (3 - counter));
  }
  return static_cast<std::uint32_t>(address);
}

// https://url.spec.whatwg.org/#concept-ipv4-serializer
std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift > 0) out.push_back('.');
  }
  return out;
}

}  // namespace shell::web

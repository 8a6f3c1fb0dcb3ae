/*
 * Builds each URL Standard percent-encode set at compile time as a 256-entry byte table, each set
 * extending an earlier one with extra characters. It encodes UTF-8 strings byte by byte against
 * these tables and decodes them. bytes_of maps the public enum to its table. percent_encode_append
 * writes into a caller's string, and percent_encode wraps it with a fresh, reserved string.
 * percent_decode reverses "%XX" escapes without checking which bytes result.
 */
#include "shell/web/percent_encoding.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace shell::web {
namespace {

using ByteSet = std::array<bool, 256>;

// Takes the set by value, so each constant is a copy of its base with the extra bytes turned on,
// and the base stays as it was.
constexpr ByteSet with(ByteSet set, std::string_view extra) {
  for (const char c : extra) set[static_cast<unsigned char>(c)] = true;
  return set;
}

// https://url.spec.whatwg.org/#c0-control-percent-encode-set
constexpr ByteSet c0_control_set() {
  ByteSet set{};
  // Marks bytes below 0x20 and above 0x7E, so DEL and every byte of a multi-byte UTF-8 sequence
  // are encoded by all sets built on this one.
  for (std::size_t byte = 0; byte < set.size(); ++byte) set[byte] = byte < 0x20 || byte > 0x7E;
  return set;
}

constexpr ByteSet kC0Control = c0_control_set();
// https://url.spec.whatwg.org/#fragment-percent-encode-set
constexpr ByteSet kFragment = with(kC0Control, " \"<>`");
// https://url.spec.whatwg.org/#query-percent-encode-set
constexpr ByteSet kQuery = with(kC0Control, " \"#<>");
// https://url.spec.whatwg.org/#special-query-percent-encode-set
constexpr ByteSet kSpecialQuery = with(kQuery, "'");
// https://url.spec.whatwg.org/#path-percent-encode-set
constexpr ByteSet kPath = with(kQuery, "?^`{}");
// https://url.spec.whatwg.org/#userinfo-percent-encode-set
constexpr ByteSet kUserinfo = with(kPath, "/:;=@[\\]|");
// https://url.spec.whatwg.org/#component-percent-encode-set
constexpr ByteSet kComponent = with(kUserinfo, "$%&+,");
// https://url.spec.whatwg.org/#application-x-www-form-urlencoded-percent-encode-set
constexpr ByteSet kFormUrlencoded = with(kComponent, "!'()~");

constexpr const ByteSet& bytes_of(PercentEncodeSet set) {
  switch (set) {
    case PercentEncodeSet::C0Control:
      return kC0Control;
    case PercentEncodeSet::Fragment:
      return kFragment;
    case PercentEncodeSet::Query:
      return kQuery;
    case PercentEncodeSet::SpecialQuery:
      return kSpecialQuery;
    case PercentEncodeSet::Path:
      return kPath;
    case PercentEncodeSet::Userinfo:
      return kUserinfo;
    case PercentEncodeSet::Component:
      return kComponent;
    case PercentEncodeSet::FormUrlencoded:
      return kFormUrlencoded;
  }
  // Reached only by a value outside the listed enumerators, which then gets the smallest set.
  return kC0Control;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool is_ascii_hex_digit(char c) {
  return hex_value(c) >= 0;
}

bool in_percent_encode_set(PercentEncodeSet set, unsigned char byte) {
  return bytes_of(set)[byte];
}

// https://url.spec.whatwg.org/#string-percent-encode-after-encoding with UTF-8 as encoding.
void percent_encode_append(std::string& out, std::string_view utf8, PercentEncodeSet set,
                           SpaceAsPlus space_as_plus) {
  static constexpr std::string_view kHex = "0123456789ABCDEF";
  const ByteSet& encoded = bytes_of(set);
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    // 3.3.1. With spaceAsPlus, U+0020 becomes "+".
    if (space_as_plus == SpaceAsPlus::Yes && c == ' ') {
      out.push_back('+');
    } else if (encoded[byte]) {
      // Upper-case hex digits from the byte's high and low nibble, e.g. 0xE9 becomes "%E9".
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    } else {
      out.push_back(c);
    }
  }
}

std::string percent_encode(std::string_view utf8, PercentEncodeSet set, SpaceAsPlus space_as_plus) {
  std::string out;
  out.reserve(utf8.size());
  percent_encode_append(out, utf8, set, space_as_plus);
  return out;
}

// https://url.spec.whatwg.org/#percent-decode
std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    // 2.1-2.2. Bytes other than a "%" followed by two hex digits are copied.
    if (input[i] != '%' || i + 2 >= input.size() || !is_ascii_hex_digit(input[i + 1]) ||
        !is_ascii_hex_digit(input[i + 2])) {
      // A "%" with fewer than two characters after it, or with a non-hex one, is kept as text,
      // e.g. "100%" and "%zz" come out unchanged.
      out.push_back(input[i]);
      continue;
    }
    // 2.3. Otherwise the two digits give one byte.
    out.push_back(static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2])));
    // Skips the two digits just consumed, so "%41b" yields "Ab".
    i += 2;
  }
  return out;
}

}  // namespace shell::web

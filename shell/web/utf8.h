// UTF-8 decoding and encoding by the Encoding Standard (https://encoding.spec.whatwg.org/#utf-8),
// with U+FFFD for every ill-formed sequence.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace shell::web {

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// One code point read from UTF-8: its value (U+FFFD for an ill-formed sequence) and how many
// bytes it took (at least 1 while bytes remain).
struct DecodedCodePoint {
  char32_t value = 0;
  std::size_t length = 0;
};

// Reads the code point at `offset` (which must be < bytes.size()). An ill-formed sequence gives
// U+FFFD and the length of its maximal subpart, as the Encoding Standard's UTF-8 decoder does.
DecodedCodePoint utf8_decode_one(std::string_view bytes, std::size_t offset);

// https://encoding.spec.whatwg.org/#utf-8-decode-without-bom
std::u32string utf8_decode(std::string_view bytes);

// Appends the UTF-8 form of `code_point`; surrogates and values above U+10FFFF become U+FFFD.
void utf8_append(std::string& out, char32_t code_point);
std::string utf8_encode(std::u32string_view code_points);

// `bytes` unchanged when they are well-formed UTF-8, otherwise with each ill-formed sequence
// replaced by U+FFFD.
std::string utf8_sanitize(std::string_view bytes);
bool is_ascii(std::string_view bytes);

}  // namespace shell::web

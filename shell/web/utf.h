// Text encodings, in one place for the whole program: UTF-8 checked, decoded and encoded by the
// Encoding Standard (https://encoding.spec.whatwg.org/#utf-8), and UTF-16 for the Windows API.
// Decoding is lossy unless a function says otherwise: every ill-formed UTF-8 sequence, and every
// unpaired UTF-16 surrogate, becomes U+FFFD.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace shell::web {

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// One code point read from UTF-8: its value (U+FFFD for an ill-formed sequence), how many bytes
// it took (at least 1 while bytes remain), and whether those bytes were well-formed.
struct DecodedCodePoint {
  char32_t value = 0;
  std::size_t length = 0;
  bool well_formed = true;
};

// Reads the code point at `offset` (which must be < bytes.size()). An ill-formed sequence gives
// U+FFFD and the length of its maximal subpart, as the Encoding Standard's UTF-8 decoder does.
DecodedCodePoint utf8_decode_one(std::string_view bytes, std::size_t offset);

// Whether `bytes` is well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF,
// no sequence cut short.
bool is_valid_utf8(std::string_view bytes);
bool is_ascii(std::string_view bytes);

// https://encoding.spec.whatwg.org/#utf-8-decode-without-bom
std::u32string utf8_decode(std::string_view bytes);

// Appends the UTF-8 form of `code_point`; surrogates and values above U+10FFFF become U+FFFD.
void utf8_append(std::string& out, char32_t code_point);
std::string utf8_encode(std::u32string_view code_points);

// `bytes` unchanged when they are well-formed UTF-8, otherwise with each ill-formed sequence
// replaced by U+FFFD.
std::string utf8_sanitize(std::string_view bytes);

// UTF-8 to UTF-16, each ill-formed sequence as U+FFFD.
std::u16string utf16_from_utf8(std::string_view bytes);
// UTF-16 to UTF-8, each unpaired surrogate as U+FFFD.
std::string utf8_from_utf16(std::u16string_view units);
// UTF-16 to UTF-8; nothing when an unpaired surrogate makes the text not valid Unicode.
std::optional<std::string> utf8_from_utf16_strict(std::u16string_view units);

#ifdef _WIN32
// The same for the Windows API's wide strings, whose wchar_t is a UTF-16 code unit.
std::wstring wide_from_utf8(std::string_view bytes);
std::string utf8_from_wide(std::wstring_view units);
std::optional<std::string> utf8_from_wide_strict(std::wstring_view units);
#endif

}  // namespace shell::web

/*
 * Converts between UTF-8, code points and UTF-16, following the WHATWG Encoding decoder and
 * encoder. utf8_decode_one decodes one code point at an offset and underlies decoding, validation,
 * sanitizing and conversion to UTF-16; utf8_append is the matching encoder, used by the other
 * direction. Ill-formed UTF-8 decodes to U+FFFD and unencodable code points become U+FFFD, so only
 * is_valid_utf8 and the strict UTF-16 conversions report bad input. On Windows the wide-string
 * functions reuse the UTF-16 code.
 */
#include "shell/web/utf.h"

#include <algorithm>

namespace shell::web {
namespace {

constexpr bool is_surrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDFFF;
}
constexpr bool is_high_surrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
constexpr bool is_low_surrogate(char32_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// https://encoding.spec.whatwg.org/#utf-16le-encoder (a scalar value in one or two units)
template <class Unit>
void utf16_append(std::basic_string<Unit>& out, char32_t code_point) {
  // U+1F600 minus 0x10000 is 0xF600; its top ten bits 0x3D give 0xD83D and its low ten bits 0x200
  // give 0xDE00.
  if (code_point < 0x10000) {
    out.push_back(static_cast<Unit>(code_point));
    return;
  }
  code_point -= 0x10000;
  out.push_back(static_cast<Unit>(0xD800 + (code_point >> 10)));
  out.push_back(static_cast<Unit>(0xDC00 + (code_point & 0x3FF)));
}

template <class Unit>
std::basic_string<Unit> utf16_from(std::string_view bytes) {
  std::basic_string<Unit> out;
  // Each well-formed code point takes at least as many UTF-8 bytes as UTF-16 units, and each
  // ill-formed stretch gives one unit, so the byte count bounds the result.
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const DecodedCodePoint decoded = utf8_decode_one(bytes, i);
    utf16_append(out, decoded.value);
    i += decoded.length;
  }
  return out;
}

// Pairs surrogates; an unpaired one is U+FFFD, or ends the conversion when `strict`.
template <class Unit>
std::optional<std::string> utf8_from(std::basic_string_view<Unit> units, bool strict) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    // Casting through char16_t lets the same code serve wchar_t.
    const char32_t unit = static_cast<char16_t>(units[i]);
    if (is_high_surrogate(unit) && i + 1 < units.size()) {
      const char32_t next = static_cast<char16_t>(units[i + 1]);
      if (is_low_surrogate(next)) {
        // Reverses utf16_append: 0xD83D followed by 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // U+1F600.
        utf8_append(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
        ++i;
        continue;
      }
    }
    // A high surrogate at the end, or one not followed by a low surrogate, counts as unpaired,
    // like any lone low surrogate.
    if (strict && is_surrogate(unit)) return std::nullopt;
    utf8_append(out, unit);  // a lone surrogate becomes U+FFFD there
  }
  return out;
}

}  // namespace

// https://encoding.spec.whatwg.org/#utf-8-decoder
DecodedCodePoint utf8_decode_one(std::string_view bytes, std::size_t offset) {
  const auto byte_at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  // offset must be less than bytes.size(); every loop in this file calls it only with i <
  // bytes.size().
  const unsigned char lead = byte_at(offset);
  // 1-4. The lead byte says how many bytes follow and narrows the range of the first of them.
  if (lead < 0x80) return {lead, 1};
  std::size_t needed = 0;
  char32_t value = 0;
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    // The narrowed bounds on the first continuation byte reject overlong forms after 0xE0 and
    // 0xF0, surrogates after 0xED, and values above U+10FFFF after 0xF4.
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;
    needed = 2;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;
    needed = 3;
    value = lead & 0x07;
  } else {
    // Continuation bytes 0x80 to 0xBF, 0xC0, 0xC1 and 0xF5 to 0xFF cannot start a sequence; one
    // byte is consumed.
    return {kReplacementCharacter, 1, false};
  }
  // 5-6. A continuation byte out of range ends the sequence without being consumed.
  std::size_t length = 1;
  for (; length <= needed; ++length) {
    // The returned length counts only the bytes accepted so far, not the bad or missing one, so
    // decoding resumes at that byte: "E2 82 41" gives U+FFFD with length 2, then "A".
    if (offset + length >= bytes.size()) return {kReplacementCharacter, length, false};
    const unsigned char next = byte_at(offset + length);
    if (next < lower || next > upper) return {kReplacementCharacter, length, false};
    lower = 0x80;
    upper = 0xBF;
    // "C3 A9" starts with 0x03 from the lead byte and gives (0x03 << 6) | 0x29 = U+00E9.
    value = (value << 6) | (next & 0x3F);
  }
  return {value, length};
}

std::u32string utf8_decode(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const DecodedCodePoint decoded = utf8_decode_one(bytes, i);
    out.push_back(decoded.value);
    i += decoded.length;
  }
  return out;
}

// https://encoding.spec.whatwg.org/#utf-8-encoder
void utf8_append(std::string& out, char32_t code_point) {
  // Surrogates and values past U+10FFFF cannot be encoded and become U+FFFD.
  if (code_point > 0x10FFFF || is_surrogate(code_point)) {
    code_point = kReplacementCharacter;
  }
  const auto put = [&](char32_t bits) { out.push_back(static_cast<char>(bits)); };
  if (code_point < 0x80) {
    put(code_point);
  } else if (code_point < 0x800) {
    // U+00E9 gives 0xC3 then 0xA9.
    put(0xC0 | (code_point >> 6));
    put(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    put(0xE0 | (code_point >> 12));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  } else {
    put(0xF0 | (code_point >> 18));
    put(0x80 | ((code_point >> 12) & 0x3F));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  }
}

std::string utf8_encode(std::u32string_view code_points) {
  std::string out;
  out.reserve(code_points.size());
  for (const char32_t code_point : code_points) utf8_append(out, code_point);
  return out;
}

std::string utf8_sanitize(std::string_view bytes) {
  // ASCII input is well formed, so it is copied unchanged.
  if (is_ascii(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const DecodedCodePoint decoded = utf8_decode_one(bytes, i);
    const std::string_view piece = bytes.substr(i, decoded.length);
    if (decoded.well_formed) {
      out.append(piece);
    } else {
      // Each ill-formed stretch that utf8_decode_one stops on becomes a single U+FFFD: "E2 82 41"
      // becomes EF BF BD 41.
      utf8_append(out, kReplacementCharacter);
    }
    i += decoded.length;
  }
  return out;
}

// Empty input counts as valid.
bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const DecodedCodePoint decoded = utf8_decode_one(bytes, i);
    if (!decoded.well_formed) return false;
    i += decoded.length;
  }
  return true;
}

bool is_ascii(std::string_view bytes) {
  return std::ranges::all_of(bytes, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::u16string utf16_from_utf8(std::string_view bytes) {
  return utf16_from<char16_t>(bytes);
}

std::string utf8_from_utf16(std::u16string_view units) {
  // The non-strict conversion never returns nullopt, so the dereference always has a value.
  return *utf8_from(units, false);
}

std::optional<std::string> utf8_from_utf16_strict(std::u16string_view units) {
  return utf8_from(units, true);
}

#ifdef _WIN32
// Wide strings are handled as UTF-16, which relies on wchar_t being 16 bits, as asserted here.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring wide_from_utf8(std::string_view bytes) {
  return utf16_from<wchar_t>(bytes);
}

std::string utf8_from_wide(std::wstring_view units) {
  return *utf8_from(units, false);
}

std::optional<std::string> utf8_from_wide_strict(std::wstring_view units) {
  return utf8_from(units, true);
}
#endif

}  // namespace shell::web

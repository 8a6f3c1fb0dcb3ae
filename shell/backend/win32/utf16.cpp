/*
 * Converts between UTF-8 and UTF-16 one code point at a time, without Win32 calls. to_utf16 feeds
 * decode_utf8 into append_utf16, and to_utf8 joins surrogate pairs and feeds append_utf8.
 * Malformed input never stops a conversion; each bad part becomes U+FFFD.
 */
#include "shell/backend/win32/utf16.h"

#include <cstdint>

namespace shell::win32 {

namespace {

constexpr char32_t replacement_character = 0xFFFD;

void append_utf16(std::wstring& out, char32_t code_point) {
  if (code_point < 0x10000) {
    out.push_back(static_cast<wchar_t>(code_point));
    return;
  }
  // U+1F600 becomes 0xF600 here, which then yields 0xD83D and 0xDE00.
  code_point -= 0x10000;
  out.push_back(static_cast<wchar_t>(0xD800 + (code_point >> 10)));
  out.push_back(static_cast<wchar_t>(0xDC00 + (code_point & 0x3FF)));
}

void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    // U+00E9 gives 0xC3 0xA9.
    out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

// Decodes one UTF-8 sequence at `pos` and advances past it; a malformed sequence (overlong,
// surrogate, out of range or cut short) yields U+FFFD and advances by its maximal valid prefix.
char32_t decode_utf8(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  std::size_t length = 0;
  char32_t code_point = 0;
  // These bounds apply to the first continuation byte only. E0 and F0 raise low to refuse overlong
  // forms, ED lowers high to refuse surrogates, and F4 lowers high to stay at or below U+10FFFF.
  // C0, C1 and F5 to FF fall to the else branch.
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    ++pos;
    return replacement_character;
  }
  ++pos;
  for (std::size_t i = 1; i < length; ++i) {
    // The offending byte is not consumed, so it is decoded next on its own: E2 82 41 yields U+FFFD
    // and then "A".
    if (pos >= text.size() || byte(pos) < low || byte(pos) > high) return replacement_character;
    code_point = (code_point << 6) | (byte(pos) & 0x3F);
    low = 0x80;
    high = 0xBF;
    ++pos;
  }
  return code_point;
}

}  // namespace

std::wstring to_utf16(std::string_view text) {
  std::wstring out;
  // Each UTF-8 byte yields at most one UTF-16 unit, so this reservation is enough.
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) append_utf16(out, decode_utf8(text, pos));
  return out;
}

std::string to_utf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t unit = static_cast<std::uint16_t>(text[i]);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size()) {
      const char32_t next = static_cast<std::uint16_t>(text[i + 1]);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        // For D83D DE00 this is (0x3D << 10) + 0x200 + 0x10000 = 0x1F600.
        append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
        ++i;
        continue;
      }
    }
    // A high surrogate at the end, or one not followed by a low surrogate, lands here, and so does
    // any low surrogate on its own.
    const bool lone_surrogate = unit >= 0xD800 && unit <= 0xDFFF;
    append_utf8(out, lone_surrogate ? replacement_character : unit);
  }
  return out;
}

}  // namespace shell::win32

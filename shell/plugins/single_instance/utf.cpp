/*
 * Turns arbitrary bytes into well-formed UTF-8 and then into UTF-16. decode_utf8_lossy runs a
 * byte-at-a-time state machine that replaces broken sequences with U+FFFD and re-encodes each
 * decoded code point through append_utf8. utf16_from_utf8 relies on that output being valid, so it
 * re-reads it without checks.
 */
#include "shell/plugins/single_instance/utf.h"

#include <cstdint>

namespace shell::single_instance {
namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// Encodes one code point in its shortest UTF-8 form; e.g. U+00E9 gives C3 A9. The decoder passes
// only completed code points or REPLACEMENT.
void append_utf8(std::string& out, char32_t code_point) {
  auto byte = [&out](std::uint32_t value) { out.push_back(static_cast<char>(value)); };
  if (code_point < 0x80) {
    byte(code_point);
  } else if (code_point < 0x800) {
    byte(0xC0 | (code_point >> 6));
    byte(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    byte(0xE0 | (code_point >> 12));
    byte(0x80 | ((code_point >> 6) & 0x3F));
    byte(0x80 | (code_point & 0x3F));
  } else {
    byte(0xF0 | (code_point >> 18));
    byte(0x80 | ((code_point >> 12) & 0x3F));
    byte(0x80 | ((code_point >> 6) & 0x3F));
    byte(0x80 | (code_point & 0x3F));
  }
}

}  // namespace

// https://encoding.spec.whatwg.org/#utf-8-decoder
std::string decode_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  char32_t code_point = 0;
  int needed = 0;
  int seen = 0;
  // lower and upper bound the next continuation byte. They narrow after E0, ED, F0 and F4, which
  // rejects overlong forms, surrogates and values above U+10FFFF, and they widen back after one
  // byte.
  unsigned lower = 0x80;
  unsigned upper = 0xBF;
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned byte = static_cast<unsigned char>(bytes[i]);
    if (needed == 0) {
      ++i;
      if (byte <= 0x7F) {
        out.push_back(static_cast<char>(byte));
      } else if (byte >= 0xC2 && byte <= 0xDF) {
        needed = 1;
        code_point = byte & 0x1F;
      } else if (byte >= 0xE0 && byte <= 0xEF) {
        if (byte == 0xE0) lower = 0xA0;
        if (byte == 0xED) upper = 0x9F;
        needed = 2;
        code_point = byte & 0xF;
      } else if (byte >= 0xF0 && byte <= 0xF4) {
        if (byte == 0xF0) lower = 0x90;
        if (byte == 0xF4) upper = 0x8F;
        needed = 3;
        code_point = byte & 0x7;
      } else {
        append_utf8(out, REPLACEMENT);
      }
      continue;
    }
    // Example: E0 80 yields two U+FFFD, since 80 is below the A0 floor set by E0 and is then
    // rejected again as a lead byte.
    if (byte < lower || byte > upper) {
      // The byte ends the broken sequence and is looked at again on its own.
      code_point = 0;
      needed = seen = 0;
      lower = 0x80;
      upper = 0xBF;
      append_utf8(out, REPLACEMENT);
      continue;
    }
    ++i;
    lower = 0x80;
    upper = 0xBF;
    code_point = (code_point << 6) | (byte & 0x3F);
    if (++seen == needed) {
      append_utf8(out, code_point);
      code_point = 0;
      needed = seen = 0;
    }
  }
  // Input that ends mid-sequence adds one U+FFFD, however many bytes were missing.
  if (needed != 0) append_utf8(out, REPLACEMENT);
  return out;
}

std::u16string utf16_from_utf8(std::string_view text) {
  const std::string valid = decode_utf8_lossy(text);
  std::u16string out;
  out.reserve(valid.size());
  for (std::size_t i = 0; i < valid.size();) {
    const unsigned lead = static_cast<unsigned char>(valid[i]);
    // The lead byte alone gives the length; the decoder's output guarantees the continuation bytes
    // are present.
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code_point = length == 1   ? lead
                          : length == 2 ? (lead & 0x1F)
                          : length == 3 ? (lead & 0x0F)
                                        : (lead & 0x07);
    for (int k = 1; k < length; ++k) {
      code_point = (code_point << 6) | (static_cast<unsigned char>(valid[i + k]) & 0x3F);
    }
    i += static_cast<std::size_t>(length);
    if (code_point < 0x10000) {
      out.push_back(static_cast<char16_t>(code_point));
    } else {
      // Beyond U+FFFF a surrogate pair is built; e.g. U+1F600 less 0x10000 is 0xF600, giving D83D
      // then DE00.
      code_point -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code_point >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code_point & 0x3FF)));
    }
  }
  return out;
}

}  // namespace shell::single_instance

// Identifier classes for pattern names without ICU: ASCII exactly, other code points through the
// system's character types (letters start a name; letters, digits and marks continue one), which
// is close to Unicode's ID_Start and ID_Continue for the scripts in use.
#include <windows.h>

#include "shell/web/url_pattern_tokenizer.h"

namespace shell::web {
namespace {

WORD character_type(char32_t code_point) {
  wchar_t units[2];
  int length = 1;
  if (code_point >= 0x10000) {
    units[0] = static_cast<wchar_t>(0xD800 + ((code_point - 0x10000) >> 10));
    units[1] = static_cast<wchar_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF));
    length = 2;
  } else {
    units[0] = static_cast<wchar_t>(code_point);
  }
  WORD types[2] = {0, 0};
  if (!GetStringTypeW(CT_CTYPE1, units, length, types)) return 0;
  return types[0];
}

bool is_ascii_letter(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

}  // namespace

bool is_identifier_start(char32_t code_point) {
  if (code_point < 0x80) return is_ascii_letter(code_point);
  if (code_point >= 0xD800 && code_point <= 0xDFFF) return false;
  return (character_type(code_point) & C1_ALPHA) != 0;
}

bool is_identifier_continue(char32_t code_point) {
  if (code_point < 0x80) {
    return is_ascii_letter(code_point) || (code_point >= U'0' && code_point <= U'9') ||
           code_point == U'_';
  }
  if (code_point >= 0xD800 && code_point <= 0xDFFF) return false;
  if (code_point >= 0xE0100 && code_point <= 0xE01EF) return true;  // variation selectors
  const WORD type = character_type(code_point);
  return (type & (C1_ALPHA | C1_DIGIT)) != 0;
}

}  // namespace shell::web

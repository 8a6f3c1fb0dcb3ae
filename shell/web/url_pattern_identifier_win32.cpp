// Identifier classes for pattern names without ICU: ASCII exactly, the BMP through the system's
// character types (letters start a name; letters and digits continue one), which is close to
// Unicode's ID_Start and ID_Continue for the scripts in use.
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

// Unicode's Other_ID_Start: symbols that count as identifier starts for compatibility.
bool is_other_id_start(char32_t c) {
  return c == 0x1885 || c == 0x1886 || c == 0x2118 || c == 0x212E || c == 0x309B || c == 0x309C;
}

// Beyond the BMP the system answers per UTF-16 unit, so take the planes and blocks instead: the
// scripts of plane 1 (less its symbol and emoji blocks from U+1F000) and the ideographs of
// planes 2 and 3.
bool is_supplementary_letter(char32_t c) {
  return (c >= 0x10000 && c < 0x1F000) || (c >= 0x20000 && c < 0x40000);
}

}  // namespace

bool is_identifier_start(char32_t code_point) {
  if (code_point < 0x80) return is_ascii_letter(code_point);
  if (code_point >= 0xD800 && code_point <= 0xDFFF) return false;
  if (code_point >= 0x10000) return is_supplementary_letter(code_point);
  return is_other_id_start(code_point) || (character_type(code_point) & C1_ALPHA) != 0;
}

bool is_identifier_continue(char32_t code_point) {
  if (code_point < 0x80) {
    return is_ascii_letter(code_point) || (code_point >= U'0' && code_point <= U'9') ||
           code_point == U'_';
  }
  if (code_point >= 0xD800 && code_point <= 0xDFFF) return false;
  if (code_point >= 0xE0100 && code_point <= 0xE01EF) return true;  // variation selectors
  if (code_point >= 0x10000) return is_supplementary_letter(code_point);
  const WORD type = character_type(code_point);
  return is_other_id_start(code_point) || (type & (C1_ALPHA | C1_DIGIT)) != 0;
}

}  // namespace shell::web

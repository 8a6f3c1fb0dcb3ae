#include <algorithm>
#include <array>
#include <utility>

#include "shell/web/idna.h"
#include "shell/web/utf.h"

namespace shell::web {
namespace {

// Code point -> replacement; 0 means the code point is ignored (removed).
constexpr std::array<std::pair<char32_t, char32_t>, 22> kSingleMappings{{
    {0x04C0, 0x04CF},  // CYRILLIC LETTER PALOCHKA
    {0x10C7, 0x2D27},  // GEORGIAN CAPITAL LETTER YN
    {0x10CD, 0x2D2D},  // GEORGIAN CAPITAL LETTER AEN
    {0x115F, 0},       // HANGUL CHOSEONG FILLER
    {0x1160, 0},       // HANGUL JUNGSEONG FILLER
    {0x180E, 0},       // MONGOLIAN VOWEL SEPARATOR
    {0x1E9E, 0x00DF},  // LATIN CAPITAL LETTER SHARP S
    {0x206A, 0},       // INHIBIT SYMMETRIC SWAPPING .. NOMINAL DIGIT SHAPES
    {0x206B, 0},       {0x206C, 0},        {0x206D, 0},       {0x206E, 0},
    {0x206F, 0},       {0x2132, 0x214E},  // TURNED CAPITAL F
    {0x2183, 0x2184},                     // ROMAN NUMERAL REVERSED ONE HUNDRED
    {0x3164, 0},                          // HANGUL FILLER
    {0xFFA0, 0},                          // HALFWIDTH HANGUL FILLER
    {0x2F868, 0x36FC},  // CJK COMPATIBILITY IDEOGRAPHs whose decompositions were corrected
    {0x2F874, 0x5F53}, {0x2F91F, 0x243AB}, {0x2F95F, 0x7AEE}, {0x2F9BF, 0x45D7},
}};

char32_t map_code_point(char32_t code_point) {
  // GEORGIAN CAPITAL LETTER AN .. HOE map to the Nuskhuri letters.
  if (code_point >= 0x10A0 && code_point <= 0x10C5) return code_point - 0x10A0 + 0x2D00;
  const auto found =
      std::ranges::find(kSingleMappings, code_point, &std::pair<char32_t, char32_t>::first);
  return found == kSingleMappings.end() ? code_point : found->second;
}

}  // namespace

std::string apply_recent_idna_mappings(std::string_view domain) {
  std::string out;
  out.reserve(domain.size());
  for (const char32_t code_point : utf8_decode(domain)) {
    const char32_t mapped = map_code_point(code_point);
    if (mapped != 0) utf8_append(out, mapped);
  }
  return out;
}

}  // namespace shell::web

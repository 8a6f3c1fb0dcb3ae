// The one text codec: UTF-8 checked and decoded by the Encoding Standard, UTF-16 both ways.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shell/web/utf.h"

namespace shell::web {
namespace {

using namespace std::string_literals;

const std::string FFFD = "\xEF\xBF\xBD";

// Bytes, what the lossy decoder makes of them, and whether they are well-formed.
struct Utf8Case {
  std::string bytes;
  std::u32string code_points;
  bool valid;
};

const Utf8Case kUtf8Cases[] = {
    {"", U"", true},
    {"https://dealer.example.com/", U"https://dealer.example.com/", true},
    {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"a\u00E9\u20AC\U0001F600", true},
    {"a\0b"s, U"a\0b"s, true},
    {"\xEF\xBF\xBD", U"\uFFFD", true},                         // U+FFFD itself
    {"\xED\x9F\xBF", U"\uD7FF", true},                         // just below the surrogates
    {"\xEE\x80\x80", U"\uE000", true},                         // just above them
    {"\xF4\x8F\xBF\xBF", U"\U0010FFFF", true},                 // the last code point
    {"\xC3", U"\uFFFD", false},                                // truncated at the end
    {"\xF0\x9F\x98", U"\uFFFD", false},                        // truncated, four bytes
    {"\xE2\x82x", U"\uFFFDx", false},                          // cut short: one U+FFFD
    {"\xE2x", U"\uFFFDx", false},                              // lead, then ASCII
    {"\xC3\xC3\xA9", U"\uFFFD\u00E9", false},                  // a lead where one follows
    {"\x80", U"\uFFFD", false},                                // lone continuation byte
    {"a\xFF"s + "b", U"a\uFFFDb", false},                      // never a UTF-8 byte
    {"\xC0\xAF", U"\uFFFD\uFFFD", false},                      // overlong "/"
    {"\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD", false},            // overlong, three bytes
    {"\xF0\x80\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", false},  // overlong, four bytes
    {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", false},            // a surrogate, U+D800
    {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", false},  // past U+10FFFF
    {"\xF0\x90\x80\xEF\xBF\xBD", U"\uFFFD\uFFFD", false},      // a cut-short sequence is no U+FFFD
};

std::u16string utf16_of(std::u32string_view code_points) {
  std::u16string out;
  for (char32_t c : code_points) {
    if (c < 0x10000) {
      out.push_back(static_cast<char16_t>(c));
    } else {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
  }
  return out;
}

TEST(Utf8, ChecksDecodesAndReplacesEachMaximalIllFormedPart) {
  for (const Utf8Case& c : kUtf8Cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid);
    EXPECT_EQ(utf8_decode(c.bytes), c.code_points);
    const std::string sanitized = utf8_sanitize(c.bytes);
    EXPECT_EQ(sanitized, utf8_encode(c.code_points));
    EXPECT_TRUE(is_valid_utf8(sanitized));
    if (c.valid) {
      EXPECT_EQ(sanitized, c.bytes);
    }
    EXPECT_EQ(utf16_from_utf8(c.bytes), utf16_of(c.code_points));
    EXPECT_EQ(utf8_from_utf16(utf16_from_utf8(c.bytes)), sanitized);
  }
}

TEST(Utf8, EncodesOnlyScalarValues) {
  EXPECT_EQ(utf8_encode(U"\u007F\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF"),
            "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF");
  EXPECT_EQ(utf8_encode(std::u32string{0xD800, 0xDFFF, 0x110000}), FFFD + FFFD + FFFD);
}

// UTF-16 units, their lossy UTF-8 form, and whether every surrogate is paired.
struct Utf16Case {
  std::u16string units;
  std::string utf8;
  bool valid;
};

const Utf16Case kUtf16Cases[] = {
    {u"", "", true},
    {u"C:\\Program Files\\Pellary", "C:\\Program Files\\Pellary", true},
    {u"\u00fc\u20ac", "\xC3\xBC\xE2\x82\xAC", true},
    {u"\U0001F600", "\xF0\x9F\x98\x80", true},
    {std::u16string{u'a', u'\0', u'b'}, "a\0b"s, true},
    {std::u16string{u'a', 0xD83D, u'b'}, "a" + FFFD + "b", false},  // lone high
    {std::u16string{u'a', 0xDC00}, "a" + FFFD, false},              // lone low
    {std::u16string{u'x', 0xDBFF}, "x" + FFFD, false},              // high at the end
    {std::u16string{0xDE00, 0xD83D}, FFFD + FFFD, false},           // a pair the wrong way round
    {std::u16string{0xD83D, 0xD83D, 0xDE00}, FFFD + "\xF0\x9F\x98\x80", false},
};

TEST(Utf16, PairsSurrogatesAndReplacesOrRefusesUnpairedOnes) {
  for (const Utf16Case& c : kUtf16Cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(utf8_from_utf16(c.units), c.utf8);
    EXPECT_EQ(utf8_from_utf16_strict(c.units), c.valid ? std::optional(c.utf8) : std::nullopt);
    if (c.valid) {
      EXPECT_EQ(utf16_from_utf8(c.utf8), c.units);
    }
  }
}

#ifdef _WIN32
// The Windows API's wide strings take the same paths as char16_t.
TEST(Utf16, WideStringsConvertAsUtf16) {
  for (const Utf8Case& c : kUtf8Cases) {
    const std::u16string units = utf16_from_utf8(c.bytes);
    EXPECT_EQ(wide_from_utf8(c.bytes), std::wstring(units.begin(), units.end()));
  }
  for (const Utf16Case& c : kUtf16Cases) {
    const std::wstring wide(c.units.begin(), c.units.end());
    EXPECT_EQ(utf8_from_wide(wide), c.utf8);
    EXPECT_EQ(utf8_from_wide_strict(wide), c.valid ? std::optional(c.utf8) : std::nullopt);
  }
}
#endif

}  // namespace
}  // namespace shell::web

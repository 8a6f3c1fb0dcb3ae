// UTF-8 decoding and percent-encoding, which other parsers of shell_web reuse.
#include <gtest/gtest.h>

#include <string>

#include "shell/web/percent_encoding.h"
#include "shell/web/utf8.h"

namespace shell::web {
namespace {

// Each ill-formed part is replaced on its own. A lead byte cut short, whether by the end or by
// "x", gives one U+FFFD. An overlong form, a surrogate or a value above U+10FFFF gives one per
// byte, as "\xF0\x80\x80\x80" gives four.
TEST(Utf8, DecodesAndReplacesEachMaximalIllFormedPart) {
  const std::pair<std::string, std::u32string> cases[] = {
      {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"a\u00E9\u20AC\U0001F600"},
      {"\xC3", U"\uFFFD"},                                // truncated at the end
      {"\xE2\x82x", U"\uFFFDx"},                          // truncated in the middle: one U+FFFD
      {"\xC0\xAF", U"\uFFFD\uFFFD"},                      // overlong
      {"\xF0\x80\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // overlong
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"a\xFF"
       "b",
       U"a\uFFFDb"},
  };
  for (const auto& [bytes, code_points] : cases) {
    EXPECT_EQ(utf8_decode(bytes), code_points) << testing::PrintToString(bytes);
    // utf8_sanitize must produce the same bytes as encoding the decoded code points, so it
    // replaces exactly the parts that utf8_decode replaces, each with the three-byte form of
    // U+FFFD.
    EXPECT_EQ(utf8_sanitize(bytes), utf8_encode(code_points)) << testing::PrintToString(bytes);
  }
  // U+10FFFF, the highest code point, takes four bytes.
  EXPECT_EQ(utf8_encode(U"\U0010FFFF"), "\xF4\x8F\xBF\xBF");
}

TEST(PercentEncoding, SetsDifferByComponent) {
  struct Case {
    PercentEncodeSet set;
    const char* input;
    const char* output;
  };
  const Case cases[] = {
      {PercentEncodeSet::C0Control, "a b\x7F\x01\xC3\xA9", "a b%7F%01%C3%A9"},
      {PercentEncodeSet::Fragment, " \"<>`#", "%20%22%3C%3E%60#"},
      {PercentEncodeSet::Query, " \"#<>'", "%20%22%23%3C%3E'"},
      {PercentEncodeSet::SpecialQuery, "'", "%27"},
      {PercentEncodeSet::Path, "?^`{}/", "%3F%5E%60%7B%7D/"},
      {PercentEncodeSet::Userinfo, "/:;=@[\\]|", "%2F%3A%3B%3D%40%5B%5C%5D%7C"},
      {PercentEncodeSet::Component, "$%&+,!", "%24%25%26%2B%2C!"},
      {PercentEncodeSet::FormUrlencoded, "!'()~*-._", "%21%27%28%29%7E*-._"},
  };
  for (const Case& test : cases) {
    // Each set encodes only its own characters: Fragment encodes the space, quote, angle brackets
    // and backtick but keeps "#", Query encodes "#" but keeps "'", and SpecialQuery encodes "'".
    EXPECT_EQ(percent_encode(test.input, test.set), test.output) << test.input;
  }
  // With SpaceAsPlus::Yes a space becomes "+", and a literal "+" is encoded as %2B so the two stay
  // apart after decoding.
  EXPECT_EQ(percent_encode("a b+", PercentEncodeSet::FormUrlencoded, SpaceAsPlus::Yes), "a+b%2B");
}

TEST(PercentEncoding, DecodingKeepsPercentSignsWithoutTwoHexDigits) {
  // "%41" and "%7a" decode, with hex in either case; "%zz", "%4" and the final "%" lack two hex
  // digits and are copied as they are.
  EXPECT_EQ(percent_decode("%41%7a%zz%4%"), "Az%zz%4%");
  EXPECT_EQ(percent_decode("%E2%82%AC"), "\xE2\x82\xAC");
  // A one-character string is needed here, because a plain "\0" literal would read as empty.
  EXPECT_EQ(percent_decode("%00"), std::string(1, '\0'));
}

}  // namespace
}  // namespace shell::web

// Percent-encoding, which the URL parser and URL Pattern reuse.
#include <gtest/gtest.h>

#include <string>

#include "shell/web/percent_encoding.h"

namespace shell::web {
namespace {

TEST(PercentEncoding, SetsDifferByComponent) {
  struct Case {
    PercentEncodeSet set;
    const char* input;
    const char* output;
  };
  // Under Component "%" is itself encoded as %25, so encoding text that is already encoded changes
  // it again; FormUrlencoded keeps "*-._" but encodes "!'()~".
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
    EXPECT_EQ(percent_encode(test.input, test.set), test.output) << test.input;
  }
  // "a b+" gives "a+b%2B": the input's own plus is encoded, so a decoder reading "+" as a space
  // restores both correctly.
  EXPECT_EQ(percent_encode("a b+", PercentEncodeSet::FormUrlencoded, SpaceAsPlus::Yes), "a+b%2B");
}

TEST(PercentEncoding, DecodingKeepsPercentSignsWithoutTwoHexDigits) {
  // Only a "%" followed by two hex digits, in upper or lower case, is decoded; "%zz", "%4" and a
  // trailing "%" keep their percent sign.
  EXPECT_EQ(percent_decode("%41%7a%zz%4%"), "Az%zz%4%");
  EXPECT_EQ(percent_decode("%E2%82%AC"), "\xE2\x82\xAC");
  EXPECT_EQ(percent_decode("%00"), std::string(1, '\0'));
}

}  // namespace
}  // namespace shell::web

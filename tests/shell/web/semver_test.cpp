/*
 * Checks SemVer::parse against semantic-version text. Each valid string must give the expected
 * major, minor and patch numbers, pre-release identifiers and build identifiers, compared as a
 * whole with ==, and to_string() must give back the input exactly. Each malformed string must fail
 * with a message containing "invalid semantic version".
 */
#include "shell/web/semver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shell::web {
namespace {

TEST(SemVerParse, ValidVersionsKeepTheirPartsAndPrintBack) {
  struct Case {
    const char* text;
    SemVer expected;
  };
  // The fourth and fifth members are the pre-release and build identifiers, split at ".".
  // 18446744073709551615 is the largest 64-bit unsigned value and still parses. Build identifiers
  // may keep leading zeros ("001"), and "0a", "-" and "--" are allowed as pre-release identifiers
  // because they are not purely numeric.
  const Case cases[] = {
      {"1.0.0", {1, 0, 0, {}, {}}},
      {"0.0.0", {0, 0, 0, {}, {}}},
      {"18446744073709551615.0.1", {18446744073709551615ull, 0, 1, {}, {}}},
      {"1.2.3-alpha.1", {1, 2, 3, {"alpha", "1"}, {}}},
      {"1.2.3-0.3.7", {1, 2, 3, {"0", "3", "7"}, {}}},
      {"1.2.3-x.7.z.92", {1, 2, 3, {"x", "7", "z", "92"}, {}}},
      {"1.2.3-0a.-.--", {1, 2, 3, {"0a", "-", "--"}, {}}},
      {"1.0.0+20130313144700", {1, 0, 0, {}, {"20130313144700"}}},
      {"1.0.0+001.exp-sha.5114f85", {1, 0, 0, {}, {"001", "exp-sha", "5114f85"}}},
      {"1.0.0-beta+exp.sha.5114f85", {1, 0, 0, {"beta"}, {"exp", "sha", "5114f85"}}},
      {"1.0.0-rc-1+b-2", {1, 0, 0, {"rc-1"}, {"b-2"}}},
  };
  for (const Case& c : cases) {
    const auto version = SemVer::parse(c.text);
    ASSERT_TRUE(version) << c.text << ": " << version.error().message;
    EXPECT_EQ(*version, c.expected) << c.text;
    EXPECT_EQ(version->to_string(), c.text);
  }
}

TEST(SemVerParse, MalformedVersionsAreErrors) {
  // Rejected: fewer or more than three core numbers, surrounding spaces, a "v" prefix, leading
  // zeros in the core or in numeric pre-release identifiers, empty identifiers, a second "+", "é"
  // and "_", core numbers past 64 bits, and a NUL kept in the text by its explicit length of 6.
  const std::vector<std::string> cases = {"",
                                          "1",
                                          "1.0",
                                          "1.0.",
                                          "1..0",
                                          "v1.0.0",
                                          " 1.0.0",
                                          "1.0.0 ",
                                          "1.0.0.0",
                                          "01.0.0",
                                          "1.00.0",
                                          "1.0.00",
                                          "1.0.0-",
                                          "1.0.0+",
                                          "1.0.0-a..b",
                                          "1.0.0-a.",
                                          "1.0.0-01",
                                          "1.0.0-a.00",
                                          "1.0.0+a..b",
                                          "1.0.0-a+b+c",
                                          "1.0.0-é",
                                          "1.0.0+a_b",
                                          "1.0.0x",
                                          "-1.0.0",
                                          "18446744073709551616.0.0",
                                          "1.0.99999999999999999999",
                                          std::string("1.0.0\0", 6)};
  for (const std::string& text : cases) {
    const auto version = SemVer::parse(text);
    // gtest builds the streamed message only when the expectation fails, which is when parse
    // succeeded, so version-> then reads a value.
    EXPECT_FALSE(version) << '"' << text << "\" gave " << version->to_string();
    if (!version) {
      EXPECT_NE(version.error().message.find("invalid semantic version"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace shell::web

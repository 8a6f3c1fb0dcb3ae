/*
 * Tests Glob::compile and whole-text matching with tables of pattern, text and expected result,
 * one parameterized suite per kind of pattern. The test compiles each pattern, stops if it failed
 * to compile, and compares matches() with the expected result. The tables show that matching is
 * case-sensitive and anchored at both ends, that "?" takes one UTF-8 character or one invalid
 * byte, that "/" and "\" match each other, and that regular-expression symbols such as "." and "+"
 * are plain text. A separate test requires malformed patterns to fail with a message that quotes
 * them.
 */
#include "shell/web/glob.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace shell::web {
namespace {

struct GlobCase {
  const char* pattern;
  const char* text;
  bool matches;
};

// gtest finds this overload through argument-dependent lookup and uses it to name each parameter
// in the test names and in failure output.
void PrintTo(const GlobCase& c, std::ostream* out) {
  *out << c.pattern << " vs " << c.text << (c.matches ? " matches" : " does not match");
}

class GlobMatch : public testing::TestWithParam<GlobCase> {};

TEST_P(GlobMatch, WholeTextAgainstPattern) {
  const GlobCase& c = GetParam();
  // compile returns an expected-like result, and error() is read only when the assertion fails.
  const auto glob = Glob::compile(c.pattern);
  ASSERT_TRUE(glob) << glob.error().message;
  EXPECT_EQ(glob->matches(c.text), c.matches) << c.pattern << " vs " << c.text;
}

// An empty pattern matches only the empty text, while "*" also matches the empty text and runs
// across "/". "?" takes the two-byte "é" as one character but can't take the two characters "ab".
INSTANTIATE_TEST_SUITE_P(
    Labels, GlobMatch,
    testing::Values(GlobCase{"main", "main", true}, GlobCase{"main", "Main", false},
                    GlobCase{"main", "main2", false}, GlobCase{"main", "mai", false},
                    GlobCase{"main", "", false}, GlobCase{"", "", true}, GlobCase{"", "x", false},
                    GlobCase{"*", "", true}, GlobCase{"win-*", "win-", true},
                    GlobCase{"win-*", "win-a/b", true}, GlobCase{"win-?", "win-ab", false},
                    GlobCase{"win-?", "win-é", true}));

INSTANTIATE_TEST_SUITE_P(
    OpenerAddresses, GlobMatch,
    testing::Values(
        GlobCase{"https://*", "https://example.com/a?b#c", true},
        GlobCase{"https://*", "https://", true}, GlobCase{"https://*", "https:/", false},
        GlobCase{"https://*", "HTTPS://x", false}, GlobCase{"https://*", "http://x", false},
        GlobCase{"https://*", " https://x", false}, GlobCase{"http://*", "http:\\\\x", true},
        GlobCase{"http://*", "http:/\\x", true}, GlobCase{"mailto:*", "mailto:", true},
        GlobCase{"mailto:*", "mailto:a@b.c", true}, GlobCase{"mailto:*", "mailt:", false},
        GlobCase{"tel:*", "tel:+49 30 1234", true}, GlobCase{"tel:*", "xtel:1", false}));

INSTANTIATE_TEST_SUITE_P(
    Wildcards, GlobMatch,
    testing::Values(
        GlobCase{"a*b*c", "abc", true}, GlobCase{"a*b*c", "axxbyyc", true},
        GlobCase{"a*b*c", "axxbyy", false}, GlobCase{"a*bc", "abcbcbc", true},
        GlobCase{"a*bc", "abcbcb", false}, GlobCase{"*a*a*a*b", "aaaaaaaaaaaaaaaaaaaa", false},
        GlobCase{"**x", "x", true}, GlobCase{"?*?", "ab", true}, GlobCase{"?*?", "a", false},
        GlobCase{"a\\b", "a/b", true}, GlobCase{"a/b", "a\\b", true}, GlobCase{"a.b", "axb", false},
        GlobCase{"(a)+", "(a)+", true}, GlobCase{"caf\xC3\xA9", "caf\xC3\xA9", true},
        GlobCase{"caf?", "caf\xC3\xA9", true}, GlobCase{"caf??", "caf\xC3\xA9", false},
        // An invalid byte is one character of its own: "?" takes it, a literal matches it.
        GlobCase{"a?b",
                 "a\xFF"
                 "b",
                 true},
        GlobCase{"a\xFF", "a\xFF", true}, GlobCase{"a\xFF", "a\xFE", false}));

// A "]" directly after "[" or "[!" is a member, not the end, and "-" first or last is a literal.
// Ranges compare code points, so "[à-ÿ]" takes "é" but not "e". "[/]" matches "\", and "*" inside
// brackets is only a literal.
INSTANTIATE_TEST_SUITE_P(
    BracketSets, GlobMatch,
    testing::Values(GlobCase{"[abc]", "b", true}, GlobCase{"[abc]", "d", false},
                    GlobCase{"[abc]", "B", false}, GlobCase{"[a-z]x", "qx", true},
                    GlobCase{"[a-z]", "A", false}, GlobCase{"[!a-z]", "A", true},
                    GlobCase{"[!a-z]", "q", false}, GlobCase{"[!a-z]", "", false},
                    GlobCase{"[]]", "]", true}, GlobCase{"[!]]", "]", false},
                    GlobCase{"[!]]", "a", true}, GlobCase{"[a-]", "-", true},
                    GlobCase{"[-a]", "-", true}, GlobCase{"[/]", "\\", true},
                    GlobCase{"[\xC3\xA0-\xC3\xBF]", "\xC3\xA9", true},
                    GlobCase{"[\xC3\xA0-\xC3\xBF]", "e", false}, GlobCase{"v[0-9].*", "v1.2", true},
                    GlobCase{"[*]", "x", false}, GlobCase{"[*]", "*", true}));

// "[]" counts as unclosed because its "]" is a member. "[z-a]" is a reversed range. Each error
// message must contain the pattern text.
TEST(GlobCompile, MalformedPatternsAreErrors) {
  for (const char* pattern : {"[", "a[bc", "[!", "[]", "[z-a]"}) {
    const auto glob = Glob::compile(pattern);
    ASSERT_FALSE(glob) << pattern;
    EXPECT_NE(glob.error().message.find(pattern), std::string::npos) << glob.error().message;
  }
}

}  // namespace
}  // namespace shell::web

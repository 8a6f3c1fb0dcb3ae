// URL Pattern as the access rules use it: an origin's constructor string, widened to every
// path, query and fragment, tested against page addresses.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "shell/web/url.h"
#include "shell/web/url_pattern.h"
#include "shell/web/url_pattern_canonicalize.h"
#include "shell/web/url_pattern_component.h"

namespace shell::web {

// Defined in shell::web, beside UrlPatternInit, so that gtest finds it by argument-dependent
// lookup. It prints each of the eight components quoted, or "absent" when unset, so a failure
// shows an absent component apart from an empty one; base_url is not printed.
void PrintTo(const UrlPatternInit& init, std::ostream* out) {
  for (const auto* member : {&init.protocol, &init.username, &init.password, &init.hostname,
                             &init.port, &init.pathname, &init.search, &init.hash}) {
    *out << (*member ? '"' + **member + '"' : "absent") << ' ';
  }
}

namespace {

using Opt = std::optional<std::string>;

// A host with no port gives port "" and not absent. No path leaves pathname absent, while a
// written "/" gives "/". An escaped "\:" separates the password, and a text starting with "/" sets
// only the pathname.
TEST(UrlPatternConstructorString, SplitsComponentsKeepingAbsentApartFromEmpty) {
  struct Case {
    const char* text;
    UrlPatternInit expected;
  };
  const Case cases[] = {
      {"https://dealer.pellary.in/*",
       {"https", Opt{}, Opt{}, "dealer.pellary.in", "", "/*", Opt{}, Opt{}, Opt{}}},
      {"http://localhost:5173/*",
       {"http", Opt{}, Opt{}, "localhost", "5173", "/*", Opt{}, Opt{}, Opt{}}},
      {"https://dealer.pellary.in",
       {"https", Opt{}, Opt{}, "dealer.pellary.in", "", Opt{}, Opt{}, Opt{}, Opt{}}},
      {"https://dealer.pellary.in/",
       {"https", Opt{}, Opt{}, "dealer.pellary.in", "", "/", Opt{}, Opt{}, Opt{}}},
      // A search or hash that is written, even empty, leaves the components before it empty.
      {"https://h?", {"https", Opt{}, Opt{}, "h", "", "/", "", Opt{}, Opt{}}},
      {"https://h#x", {"https", Opt{}, Opt{}, "h", "", "/", "", "x", Opt{}}},
      {"https://u\\:p@h:1/a?q#f", {"https", "u", "p", "h", "1", "/a", "q", "f", Opt{}}},
      // ":p" is a named group, not the password separator.
      {"https://u:p@h/", {"https", "u:p", Opt{}, "h", "", "/", Opt{}, Opt{}, Opt{}}},
      {"http://[::1]:8080/*", {"http", Opt{}, Opt{}, "[::1]", "8080", "/*", Opt{}, Opt{}, Opt{}}},
      {"/relative/*", {Opt{}, Opt{}, Opt{}, Opt{}, Opt{}, "/relative/*", Opt{}, Opt{}, Opt{}}},
  };
  for (const Case& c : cases) {
    const auto init = parse_constructor_string(c.text);
    ASSERT_TRUE(init) << c.text << ": " << init.error().message;
    EXPECT_EQ(*init, c.expected) << c.text;
  }
}

// The widening the access rules apply before compiling a remote origin's pattern.
UrlPattern widened(std::string_view text) {
  auto init = parse_constructor_string(text);
  EXPECT_TRUE(init) << text;
  if (!init->search || init->search->empty()) init->search = "*";
  if (!init->hash || init->hash->empty()) init->hash = "*";
  if (!init->pathname || init->pathname->empty() || *init->pathname == "/") init->pathname = "*";
  // If parsing failed above, only the EXPECT records it; the dereference still follows.
  auto pattern = UrlPattern::create(*init);
  EXPECT_TRUE(pattern) << text << ": " << pattern.error().message;
  return *pattern;
}

struct PageCase {
  const char* pattern;
  const char* page;
  bool matches;
};

// Names each parameter in test names and failure output, as for GlobCase.
void PrintTo(const PageCase& c, std::ostream* out) {
  *out << c.pattern << " vs " << c.page << (c.matches ? " matches" : " does not match");
}

class RemoteOriginMatch : public testing::TestWithParam<PageCase> {};

// The three entry points must agree: test on a parsed Url, exec's presence of a result, and test
// on the raw address text.
TEST_P(RemoteOriginMatch, PageAddressAgainstWidenedPattern) {
  const PageCase& c = GetParam();
  const UrlPattern pattern = widened(c.pattern);
  const auto page = Url::parse(c.page);
  ASSERT_TRUE(page) << c.page;
  EXPECT_EQ(pattern.test(*page), c.matches) << c.pattern << " vs " << c.page;
  EXPECT_EQ(pattern.exec(*page).has_value(), c.matches) << c.pattern << " vs " << c.page;
  EXPECT_EQ(pattern.test(c.page), c.matches) << c.pattern << " vs " << c.page << " as text";
}

// Admitted: an upper-case host and the explicit default port 443, both equal to the pattern once
// the page URL is parsed, and credentials in the page. Rejected: another port or scheme, another
// subdomain, the host as a prefix of a longer name, and the host appearing only in the path.
INSTANTIATE_TEST_SUITE_P(
    BuiltInOrigin, RemoteOriginMatch,
    testing::Values(
        PageCase{"https://dealer.pellary.in/*", "https://dealer.pellary.in/", true},
        PageCase{"https://dealer.pellary.in/*", "https://dealer.pellary.in/orders/7?tab=open#top",
                 true},
        PageCase{"https://dealer.pellary.in/*", "https://DEALER.pellary.in:443/a/b/", true},
        PageCase{"https://dealer.pellary.in/*", "https://user:pw@dealer.pellary.in/x", true},
        PageCase{"https://dealer.pellary.in/*", "https://dealer.pellary.in:8443/", false},
        PageCase{"https://dealer.pellary.in/*", "http://dealer.pellary.in/", false},
        PageCase{"https://dealer.pellary.in/*", "wss://dealer.pellary.in/", false},
        PageCase{"https://dealer.pellary.in/*", "https://evil.pellary.in/", false},
        PageCase{"https://dealer.pellary.in/*", "https://dealer.pellary.in.evil.com/", false},
        PageCase{"https://dealer.pellary.in/*", "https://evil.com/https://dealer.pellary.in/",
                 false}));

INSTANTIATE_TEST_SUITE_P(
    OverridingAddress, RemoteOriginMatch,
    testing::Values(PageCase{"http://localhost:5173/*", "http://localhost:5173/", true},
                    PageCase{"http://localhost:5173/*", "http://localhost:5173/app/?a=1#b", true},
                    PageCase{"http://localhost:5173/*", "http://localhost/", false},
                    PageCase{"http://localhost:5173/*", "http://localhost:5174/", false},
                    PageCase{"http://localhost:5173/*", "https://localhost:5173/", false},
                    PageCase{"http://localhost:5173/*", "http://127.0.0.1:5173/", false},
                    // Default ports: no port in the pattern means the scheme's default.
                    PageCase{"https://localhost/*", "https://localhost:443/x", true},
                    PageCase{"https://localhost/*", "https://localhost:8443/x", false},
                    // Without a path, or with "/" alone, every path is admitted once widened.
                    PageCase{"https://localhost:8443", "https://localhost:8443/a/b?c", true},
                    PageCase{"https://localhost:8443/", "https://localhost:8443/a/b?c", true},
                    PageCase{"https://localhost:8443/app/*", "https://localhost:8443/app/x", true},
                    PageCase{"https://localhost:8443/app/*", "https://localhost:8443/other",
                             false}));

// Path patterns of fixed text then "*" (as "/*" and "/app/*"): "*" takes the rest of the path,
// any text without an ECMAScript line terminator, and is group "0".
TEST(UrlPatternComponent, TextThenWildcardTakesTheRestOfThePath) {
  // rest is the text that "*" captures, which is the last group in the result.
  struct Case {
    const char* pattern;
    const char* input;
    std::optional<std::string> rest;  // nothing: no match
  };
  const Case cases[] = {
      {"/*", "/", ""},
      {"/*", "/orders/7", "orders/7"},
      {"/*", "/a?b#c", "a?b#c"},
      {"/*", "/\xC3\xBC/x", "\xC3\xBC/x"},
      {"/*", "", std::nullopt},
      {"/*", "orders", std::nullopt},
      {"/*", "/a\nb", std::nullopt},
      {"/*", "/a\rb", std::nullopt},
      {"/*", "/a\xE2\x80\xA8", std::nullopt},
      {"/*", "/a\xE2\x80\xA9", std::nullopt},
      {"/app/*", "/app/", ""},
      {"/app/*", "/app/x/y", "x/y"},
      {"/app/*", "/app", std::nullopt},
      {"/app/*", "/App/x", std::nullopt},
      {"/app/*", "/apps/x", std::nullopt},
      {"/app/*", "/ap", std::nullopt},
      {"/app*", "/app", ""},
      {"/app*", "/apps/x", "s/x"},
      {"/app*", "/ap", std::nullopt},
      // A named segment before the "*" is no plain text: the regular expression decides.
      {"/:id/*", "/7/x", "x"},
      {"/:id/*", "/7", std::nullopt},
  };
  for (const Case& c : cases) {
    // Compiled with the pathname's own canonicalizer and options, as a pathname component of a
    // full pattern would be.
    const auto component = Component::compile(c.pattern, canonicalize_pathname, kPathnameOptions);
    ASSERT_TRUE(component) << c.pattern;
    const auto captures = component->exec(c.input);
    // matches() must agree with whether exec() gave captures, and the wildcard's text must be the
    // last capture.
    EXPECT_EQ(component->matches(c.input), c.rest.has_value()) << c.pattern << " vs " << c.input;
    ASSERT_EQ(captures.has_value(), c.rest.has_value()) << c.pattern << " vs " << c.input;
    if (!captures) continue;
    ASSERT_FALSE(captures->empty()) << c.pattern;
    EXPECT_EQ(captures->back(), c.rest) << c.pattern << " vs " << c.input;
  }
}

// The query "?id=7" goes to the search component, so the pathname result holds only "/orders/7",
// with group "0" set to the part after "/".
TEST(UrlPatternTest, PathWildcardGroupAndIgnoredCase) {
  const UrlPattern origin = widened("http://localhost:5173/*");
  const auto result = origin.exec("http://localhost:5173/orders/7?id=7");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->pathname,
            (UrlPatternComponentResult{"/orders/7", {{"0", std::string("orders/7")}}}));

  auto init = parse_constructor_string("https://h/App/*");
  ASSERT_TRUE(init);
  const auto exact = UrlPattern::create(*init);
  const auto ignoring_case = UrlPattern::create(*init, UrlPatternOptions{.ignore_case = true});
  ASSERT_TRUE(exact && ignoring_case);
  EXPECT_FALSE(exact->test("https://h/app/x"));
  EXPECT_TRUE(ignoring_case->test("https://h/app/x"));
  EXPECT_TRUE(ignoring_case->test("https://h/APP/x"));
  EXPECT_FALSE(ignoring_case->test("https://h/apps/x"));
}

// Each must fail with a non-empty message: a space in the host, a port above 65535, an unclosed
// group, the group name ":id" used twice, the escape "\m" inside a regular-expression group, "é"
// in the protocol, and a relative path given with no base URL.
TEST(UrlPatternCreate, MalformedPatternsAreErrors) {
  for (const char* text : {"https://exa mple.com/*", "https://host:99999/*", "https://h/(a",
                           "https://h/:id/:id", "https://h/(\\m)", "(café)://h", "/relative"}) {
    const auto pattern = UrlPattern::create(text);
    ASSERT_FALSE(pattern) << text << " compiled";
    EXPECT_FALSE(pattern.error().message.empty()) << text;
  }
}

TEST(UrlPatternTest, AddressesThatDoNotParseMatchNothing) {
  const auto pattern = UrlPattern::create("*://*");
  ASSERT_TRUE(pattern) << pattern.error().message;
  EXPECT_TRUE(pattern->test("data:text/plain,x"));
  EXPECT_FALSE(pattern->test("not a url"));
  EXPECT_FALSE(pattern->test("https://exa mple.com/"));
  EXPECT_FALSE(pattern->test("/path", "also not a url"));
  EXPECT_TRUE(pattern->test("/path", "https://example.com/"));
}

#ifndef _WIN32
// "**" nests two unbounded quantifiers; an input that does not match must end in "no match"
// rather than in a backtracking run without end.
TEST(UrlPatternTest, NestedWildcardsGiveUpOnInputsThatDoNotMatch) {
  const auto pattern = UrlPattern::create("https://h/a**x");
  ASSERT_TRUE(pattern) << pattern.error().message;
  EXPECT_TRUE(pattern->test("https://h/abcx"));
  // Forty "a"s followed by "y" contain no final "x", so any split of the "a"s between the two
  // stars is a candidate; the only result accepted is false.
  EXPECT_FALSE(pattern->test("https://h/" + std::string(40, 'a') + "y"));
}
#endif

// The original is destroyed before the threads start, so only the copy holds the pattern.
TEST(UrlPatternTest, CopiesShareThePatternAcrossThreads) {
  std::optional<UrlPattern> original = widened("http://localhost:5173/*");
  const UrlPattern copy = *original;
  original.reset();
  const auto inside = *Url::parse("http://localhost:5173/a");
  const auto outside = *Url::parse("http://localhost:5174/a");
  std::vector<std::thread> threads;
  // Each thread counts failures only in its own slot, so no two threads write the same element.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        // Port 5173 must match and port 5174 must not, on every one of the 200 rounds in every
        // thread.
        if (!copy.test(inside) || copy.test(outside)) ++failures[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace shell::web

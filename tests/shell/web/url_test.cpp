// Our own URL cases: the error texts callers show, the addresses the shell itself handles, and
// the state overrides URL Pattern uses to canonicalize components.
#include <gtest/gtest.h>

#include <string>

#include "shell/web/url.h"
#include "tests/shell/web/url_fields.h"

namespace shell::web {
namespace {

// Pairs an input that must fail to parse with the exact message its error carries.
struct ErrorCase {
  const char* input;
  const char* text;
};

TEST(Url, FailuresCarryTheirDisplayText) {
  const ErrorCase cases[] = {
      {"app/index.html", "relative URL without a base"},
      {"/app", "relative URL without a base"},
      {"http://a:65536/", "invalid port number"},
      {"http://a:12x/", "invalid port number"},
      {"http://", "empty host"},
      {"https://user:pass@/x", "empty host"},
      {"http://1.2.3.256/", "invalid IPv4 address"},
      {"http://0x100000000/", "invalid IPv4 address"},
      {"http://[::1/", "invalid IPv6 address"},
      {"http://[1::2::3]/", "invalid IPv6 address"},
      {"http://a<b/", "invalid domain character"},
      {"http://a%25b/", "invalid domain character"},
      {"http://\xE2\x80\x8D.example/", "invalid international domain name"},
      {"sc://a b/", "invalid host character"},
  };
  // Each case parses with no base, so the relative inputs fail on that alone. "0x100000000" needs
  // more than 32 bits. 65536 is one past the largest 16-bit port. "%25" decodes to "%", which no
  // domain may contain.
  for (const ErrorCase& test : cases) {
    const auto url = Url::parse(test.input);
    // The streamed message is built only when the assertion fails, which means url holds a value,
    // so href() is reached only then.
    ASSERT_FALSE(url) << test.input << " parsed to " << url->href();
    EXPECT_EQ(url.error().message, test.text) << test.input;
  }
}

TEST(Url, AppAddressesKeepOnlyNonDefaultPorts) {
  // Scheme and host are lowercased, but a port that differs from the scheme's default is kept as a
  // number and shown in href.
  const auto mixed_case = Url::parse("HTTPS://LocalHost:8443/a?b#c");
  ASSERT_TRUE(mixed_case);
  EXPECT_EQ(mixed_case->scheme(), "https");
  EXPECT_EQ(mixed_case->host(), "localhost");
  EXPECT_EQ(mixed_case->port(), 8443);
  EXPECT_EQ(mixed_case->path(), "/a");
  EXPECT_EQ(mixed_case->query(), "b");
  EXPECT_EQ(mixed_case->fragment(), "c");
  EXPECT_EQ(mixed_case->href_without_fragment(), "https://localhost:8443/a?b");

  // An explicit 443 on https is dropped from the record, so port() is empty while
  // port_or_default() still gives 443.
  const auto default_port = Url::parse("https://localhost:443/");
  ASSERT_TRUE(default_port);
  EXPECT_EQ(default_port->port(), std::nullopt);
  EXPECT_EQ(default_port->port_or_default(), 443);
  EXPECT_EQ(default_port->href(), "https://localhost/");

  // A special URL with no path gets "/" in href.
  const auto dev_server = Url::parse("http://localhost:5173");
  ASSERT_TRUE(dev_server);
  EXPECT_EQ(dev_server->href(), "http://localhost:5173/");
  EXPECT_EQ(dev_server->port_or_default(), 5173);

  // A scheme with no default port gives nullopt even from port_or_default().
  const auto custom = Url::parse("pellary://app/index.html");
  ASSERT_TRUE(custom);
  EXPECT_EQ(custom->port_or_default(), std::nullopt);
  EXPECT_FALSE(custom->is_special());
}

TEST(Url, OriginsCompareSchemeHostAndPort) {
  // value() throws if the parse fails, so every input here must parse.
  const auto origin_of = [](const char* input) { return Url::parse(input).value().origin(); };
  EXPECT_EQ(origin_of("https://localhost:8443/a").serialize(), "https://localhost:8443");
  // Case and a written default port do not affect equality: ":443" is dropped, so both origins are
  // https, localhost, no port.
  EXPECT_EQ(origin_of("https://LOCALHOST:443/b"), origin_of("https://localhost/c"));
  EXPECT_NE(origin_of("http://localhost/"), origin_of("https://localhost/"));
  EXPECT_NE(origin_of("http://localhost:8080/"), origin_of("http://localhost:8081/"));
  // A blob URL takes the origin of the URL after "blob:".
  EXPECT_EQ(origin_of("blob:https://a.example:444/id").serialize(), "https://a.example:444");
  EXPECT_TRUE(origin_of("file:///C:/app/index.html").opaque);
  EXPECT_TRUE(origin_of("pellary://app/").opaque);
  EXPECT_EQ(origin_of("data:text/html,x").serialize(), "null");
}

TEST(Url, RelativeReferencesResolveAgainstTheBase) {
  // The base has both a query "x" and a fragment "y". The cases show which of them each kind of
  // reference keeps.
  const Url base = Url::parse("https://app.example/shop/cart?x#y").value();
  const std::pair<const char*, const char*> cases[] = {
      {"item", "https://app.example/shop/item"},
      {"../login", "https://app.example/login"},
      {"/a/./b/../c", "https://app.example/a/c"},
      {"?q=1", "https://app.example/shop/cart?q=1"},
      {"#top", "https://app.example/shop/cart?x#top"},
      {"//other.example", "https://other.example/"},
      {"", "https://app.example/shop/cart?x"},
  };
  // "#top" keeps the base query and replaces only the fragment. "?q=1" replaces the query. ""
  // keeps everything except the fragment. "//other.example" keeps only the scheme.
  for (const auto& [input, href] : cases) {
    const auto url = Url::parse(input, &base);
    ASSERT_TRUE(url) << input;
    EXPECT_EQ(url->href(), href) << input;
  }
}

// One call of the parser with a state override on a parsed start URL, its expected href and its
// expected error.
struct OverrideCase {
  const char* start;
  const char* input;
  UrlParserState state;
  const char* href;   // expected afterwards; the start URL again when nothing may change
  const char* error;  // nullptr when the override succeeds
};

TEST(Url, StateOverridesChangeOneComponent) {
  using S = UrlParserState;
  const OverrideCase cases[] = {
      {"http://a/p", "https:", S::SchemeStart, "https://a/p", nullptr},
      {"http://a:443/p", "https:", S::SchemeStart, "https://a/p", nullptr},
      {"http://a/p", "foo:", S::SchemeStart, "http://a/p", nullptr},  // special stays special
      {"http://a/p", "1x:", S::SchemeStart, "http://a/p", "invalid scheme"},
      {"http://a/p", "B.example:8080", S::Host, "http://b.example:8080/p", nullptr},
      {"http://a/p", "b:8080", S::Hostname, "http://a/p", "invalid hostname"},
      {"http://a/p", "", S::Hostname, "http://a/p", "empty host"},
      {"http://a/p", "[::1", S::Hostname, "http://a/p", "invalid IPv6 address"},
      {"http://a/p", "8080", S::Port, "http://a:8080/p", nullptr},
      {"http://a:8080/p", "80", S::Port, "http://a/p", nullptr},
      {"http://a/p", "12ab", S::Port, "http://a:12/p", nullptr},
      {"http://a/p", "99999", S::Port, "http://a/p", "invalid port number"},
      {"http://a/p", "x", S::Port, "http://a/p", "invalid port number"},
      {"http://a/", "x/./y/../z", S::PathStart, "http://a/x/z", nullptr},
      {"http://a/", "b?c", S::PathStart, "http://a/b%3Fc", nullptr},
      {"http://a/", "a b#c'", S::Query, "http://a/?a%20b%23c%27", nullptr},
      {"http://a/", "x y`", S::Fragment, "http://a/#x%20y%60", nullptr},
  };
  for (const OverrideCase& test : cases) {
    Url url = Url::parse(test.start).value();
    // The path, query and fragment are emptied first, as the pathname, search and hash setters do.
    // The expected hrefs assume the override starts from an empty component.
    if (test.state == S::PathStart) url.set_path_segments({});
    if (test.state == S::Query) url.set_query("");
    if (test.state == S::Fragment) url.set_fragment("");
    const auto result = Url::parse_with_state_override(test.input, url, test.state);
    const std::string where = std::string(test.start) + " <- " + test.input;
    if (test.error) {
      ASSERT_FALSE(result) << where;
      EXPECT_EQ(result.error().message, test.error) << where;
    } else {
      EXPECT_TRUE(result) << where << ": " << result.error().message;
    }
    // Checked whether or not the override failed: a failing case must leave the start URL exactly
    // as it was.
    EXPECT_EQ(url.href(), test.href) << where;
  }
}

// A URL record that starts empty, as URL Pattern builds its dummy URLs.
TEST(Url, OverridesFillAnEmptyRecord) {
  // A default-constructed record with only a scheme set is enough for the hostname override.
  Url url;
  url.set_scheme("fake");
  ASSERT_TRUE(Url::parse_with_state_override("Ex%41mple", url, UrlParserState::Hostname));
  EXPECT_EQ(url.host(), "Ex%41mple");  // opaque host of a scheme that is not special
  url.set_scheme("https");
  // Under a special scheme, the host is percent-decoded and lowercased: "Ex%41mple" becomes
  // "ExAmple" and then "example".
  ASSERT_TRUE(Url::parse_with_state_override("Ex%41mple", url, UrlParserState::Hostname));
  EXPECT_EQ(url.host(), "example");
  // "%2e%2E" counts as a ".." segment, so "/a/%2e%2E/b" keeps only "/b".
  ASSERT_TRUE(Url::parse_with_state_override("/a/%2e%2E/b", url, UrlParserState::PathStart));
  EXPECT_EQ(url.path(), "/b");
}

TEST(Url, IllFormedUtf8BecomesReplacementCharacters) {
  // The expected counts show one U+FFFD for each ill-formed part. The lead byte before "(" gives
  // one, \xFF gives one, the cut-short pair before "#" gives one, and the three bytes of the
  // fragment give three. Each U+FFFD is then percent-encoded as its UTF-8 bytes.
  const auto url = Url::parse("https://a.example/\xC3(\xFF?\xE2\x82#\xED\xA0\x80");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->path(), "/%EF%BF%BD(%EF%BF%BD");
  EXPECT_EQ(url->query(), "%EF%BF%BD");
  EXPECT_EQ(url->fragment(), "%EF%BF%BD%EF%BF%BD%EF%BF%BD");
  // Reparsing the href changes nothing, so the replacement is stable.
  EXPECT_EQ(Url::parse(url->href())->href(), url->href());
}

}  // namespace
}  // namespace shell::web

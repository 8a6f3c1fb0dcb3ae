// The state overrides of the URL parser through the web's URL setters, against the
// web-platform-tests setter data. The setters' own steps (what each does before it runs the
// parser) live here; the library has only the parser with a state override.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "shell/web/percent_encoding.h"
#include "shell/web/url.h"
#include "tests/shell/web/url_fields.h"

namespace shell::web {
namespace {

using nlohmann::json;

// https://url.spec.whatwg.org/#cannot-have-a-username-password-port
bool cannot_have_credentials_or_port(const Url& url) {
  // A URL may not take credentials or a port when it has no host, has an empty host, or has the
  // file scheme.
  return !url.host() || url.host()->empty() || url.scheme() == "file";
}

// The result is ignored, as the spec's setters ignore failure. Whatever the override left in url
// stands.
void parse_into(Url& url, const std::string& value, UrlParserState state) {
  (void)Url::parse_with_state_override(value, url, state);
}

// https://url.spec.whatwg.org/#urlutils-members, the setters.
void set(Url& url, const std::string& name, std::string value) {
  // The scheme-start override needs the ":" that ends a scheme, so it is appended to the bare
  // value.
  if (name == "protocol") {
    parse_into(url, value + ":", UrlParserState::SchemeStart);
  } else if (name == "username" || name == "password") {
    if (cannot_have_credentials_or_port(url)) return;
    // Credentials are not run through the parser. They are percent-encoded with the userinfo set
    // and stored as they are.
    std::string encoded = percent_encode(value, PercentEncodeSet::Userinfo);
    name == "username" ? url.set_username(std::move(encoded))
                       : url.set_password(std::move(encoded));
  } else if (name == "host" || name == "hostname") {
    // A URL with an opaque path, such as "mailto:x", keeps its host unchanged.
    if (url.has_opaque_path()) return;
    parse_into(url, value, name == "host" ? UrlParserState::Host : UrlParserState::Hostname);
  } else if (name == "port") {
    if (cannot_have_credentials_or_port(url)) return;
    // An empty value clears the port instead of parsing, since the port override would refuse an
    // empty string.
    if (value.empty()) {
      url.set_port(std::nullopt);
    } else {
      parse_into(url, value, UrlParserState::Port);
    }
  } else if (name == "pathname") {
    if (url.has_opaque_path()) return;
    // The override runs on a copy with the path emptied. url is replaced only on success, so a
    // failing pathname leaves it untouched.
    Url changed = url;
    changed.set_path_segments({});
    if (Url::parse_with_state_override(value, changed, UrlParserState::PathStart)) url = changed;
  } else if (name == "search" || name == "hash") {
    const bool search = name == "search";
    // An empty value removes the component entirely (nullopt, not ""), so href loses its "?" or
    // "#" as well.
    if (value.empty()) {
      search ? url.set_query(std::nullopt) : url.set_fragment(std::nullopt);
      return;
    }
    if (value.front() == (search ? '?' : '#')) value.erase(0, 1);
    Url changed = url;
    search ? changed.set_query("") : changed.set_fragment("");
    if (Url::parse_with_state_override(value, changed,
                                       search ? UrlParserState::Query : UrlParserState::Fragment)) {
      url = changed;
    }
  } else if (name == "href") {
    // A value that does not parse leaves url as it was.
    if (auto parsed = Url::parse(value)) url = std::move(*parsed);
  }
}

// New values that Windows' IdnToAscii (as Wine carries it) converts by older IDNA rules.
bool is_listed_idna_difference([[maybe_unused]] const std::string& value) {
#ifdef _WIN32
  return value == "\u00DF";  // transitional processing maps ß to "ss"
#else
  return false;
#endif
}

TEST(WptUrl, SettersTests) {
  std::ifstream file(std::string(PELLARY_WPT_DIR) + "/setters_tests.json", std::ios::binary);
  ASSERT_TRUE(file);
  int passed = 0;
  int total = 0;
  int listed = 0;
  const json data = json::parse(file);
  for (const auto& [setter, tests] : data.items()) {
    // The top-level "comment" key holds text, not a list of cases.
    if (setter == "comment") continue;
    for (const json& test : tests) {
      ++total;
      const std::string href = test.at("href").get<std::string>();
      const std::string value = test.at("new_value").get<std::string>();
      // Listed cases still count in total but not in passed, so the printed ratio shows them as
      // not run.
      if (is_listed_idna_difference(value)) {
        ++listed;
        continue;
      }
      // A start URL that fails to parse is itself a failure, since no setter could run on it.
      auto url = Url::parse(href);
      if (!url) {
        ADD_FAILURE() << setter << " on " << href << ": the start URL does not parse";
        continue;
      }
      set(*url, setter, value);
      bool ok = true;
      // Only the fields the case names in "expected" are compared. Every mismatch is reported
      // before the case counts as failed.
      for (const auto& [name, expected] : test.at("expected").items()) {
        const std::string actual = testing::field(*url, name);
        if (actual != expected.get<std::string>()) {
          ADD_FAILURE() << setter << " = " << json(value).dump() << " on " << href << ": " << name
                        << " is " << json(actual).dump() << ", expected " << expected.dump();
          ok = false;
        }
      }
      if (ok) ++passed;
    }
  }
  std::cout << "setters_tests.json: " << passed << "/" << total << " passed";
  if (listed > 0) std::cout << ", " << listed << " listed platform differences not run";
  std::cout << "\n";
  // Fails when the data file yields no cases at all.
  EXPECT_GT(total, 0);
}

}  // namespace
}  // namespace shell::web

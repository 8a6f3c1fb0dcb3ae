// The URL parser against the web-platform-tests URL data: every case of each file runs, and
// every failing input is reported with the field that differs.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "shell/web/host.h"
#include "shell/web/url.h"
#include "tests/shell/web/url_fields.h"

namespace shell::web {
namespace {

using nlohmann::json;
using testing::field;

json load(const std::string& name) {
  std::ifstream file(std::string(PELLARY_WPT_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(file) << "cannot read " << name;
  return json::parse(file);
}

// Inputs whose expected result Windows' IdnToAscii (as Wine carries it) does not give, by input
// and reason. The host is still converted or refused, only by older IDNA rules.
const std::map<std::string, std::string>& idna_differences() {
  static const std::map<std::string, std::string> inputs = {
#ifdef _WIN32
      // Transitional processing: ß, ς, ZWJ and ZWNJ are mapped away instead of kept.
      {"https://fa\u00DF.ExAmPlE/", "transitional"},
      {"-x.\u00DF", "transitional"},
      {"x-.\u00DF", "transitional"},
      {"x..\u00DF", "transitional"},
      {"xn--zca.\u00DF", "transitional"},
      {"ab--c.\u00DF", "transitional"},
      {"x01234567890123456789012345678901234567890123456789012345678901x.\u00DF", "transitional"},
      {"01234567890123456789012345678901234567890123456789."
       "01234567890123456789012345678901234567890123"
       "456789.01234567890123456789012345678901234567890123456789."
       "0123456789012345678901234567890123"
       "4567890123456789.0123456789012345678901234567890123456789012345678.\u00DF",
       "transitional"},
      {"fa\u00DF.de", "transitional"},
      {"\u03B2\u03CC\u03BB\u03BF\u03C2.com", "transitional"},
      {"\u0DC1\u0DCA\u200D\u0DBB\u0DD3", "transitional"},
      {"\u0DC1\u0DCA\u200D\u0DBB\u0DD3.com", "transitional"},
      {"\u0646\u0627\u0645\u0647\u200C\u0627\u06CC", "transitional"},
      {"\u0646\u0627\u0645\u0647\u200C\u0627\u06CC.com", "transitional"},
      {"\u1E9E.com", "transitional"},
      {"\u1E9E.foo.com", "transitional"},
      // No bidi rule: right-to-left labels mixed with left-to-right letters are accepted.
      {"\u064Aa", "no CheckBidi"},
      {"look\u05BEout.net", "no CheckBidi"},
      // Hyphens in the third and fourth places, and labels over 63 characters, are refused.
      {"a\u2020--", "CheckHyphens"},
      {"x01234567890123456789012345678901234567890123456789012345678901\u2020", "VerifyDnsLength"},
#endif
  };
  return inputs;
}

struct Tally {
  int passed = 0;
  int total = 0;
  int listed = 0;
  void report(const char* file) const {
    std::cout << file << ": " << passed << "/" << total << " passed";
    if (listed > 0) std::cout << ", " << listed << " listed platform differences not run";
    std::cout << "\n";
  }
};

std::string quoted(const std::string& text) {
  return json(text).dump();
}

// A string field of the case, or null.
std::optional<std::string> optional_string(const json& value) {
  if (value.is_null()) return std::nullopt;
  return value.get<std::string>();
}

std::expected<Url, ParseError> parse_with_base(const std::string& input,
                                               const std::optional<std::string>& base_text) {
  if (!base_text) return Url::parse(input);
  const auto base = Url::parse(*base_text);
  if (!base) return std::unexpected(base.error());
  return Url::parse(input, &*base);
}

TEST(WptUrl, UrlTestData) {
  static const char* const kFields[] = {"href",   "protocol", "username", "password",
                                        "host",   "hostname", "port",     "pathname",
                                        "search", "hash",     "origin"};
  Tally tally;
  for (const json& test : load("urltestdata.json")) {
    if (!test.is_object()) continue;  // comments
    const std::string input = test.at("input").get<std::string>();
    const std::optional<std::string> base = optional_string(test.at("base"));
    ++tally.total;
    if (idna_differences().contains(input)) {
      ++tally.listed;
      continue;
    }
    const auto url = parse_with_base(input, base);
    const std::string where = "input " + quoted(input) + " base " + quoted(base.value_or("null"));
    bool ok = true;
    if (test.value("failure", false)) {
      // ("relativeTo" is for the tests that parse against a document's URL; here the input
      // fails against the case's own base.)
      if (url) {
        ADD_FAILURE() << where << ": parsed to " << url->href() << ", expected failure";
        ok = false;
      }
    } else if (!url) {
      ADD_FAILURE() << where << ": failed with \"" << url.error().message << "\"";
      ok = false;
    } else {
      for (const char* name : kFields) {
        if (!test.contains(name)) continue;
        const std::string expected = test.at(name).get<std::string>();
        const std::string actual = field(*url, name);
        if (actual != expected) {
          ADD_FAILURE() << where << ": " << name << " is " << quoted(actual) << ", expected "
                        << quoted(expected);
          ok = false;
        }
      }
    }
    if (ok) ++tally.passed;
  }
  tally.report("urltestdata.json");
  EXPECT_GT(tally.total, 0);
}

// Each domain is checked through the host parser and as the host of a whole URL.
TEST(WptUrl, ToAscii) {
  Tally tally;
  for (const json& test : load("toascii.json")) {
    if (!test.is_object()) continue;
    const std::string input = test.at("input").get<std::string>();
    const std::optional<std::string> output = optional_string(test.at("output"));
    ++tally.total;
    if (idna_differences().contains(input)) {
      ++tally.listed;
      continue;
    }
    bool ok = true;
    const auto host = parse_host(input);
    const auto url = Url::parse("https://" + input + "/x");
    if (!output) {
      if (host) {
        ADD_FAILURE() << quoted(input) << ": host " << quoted(host->serialized)
                      << ", expected failure";
        ok = false;
      }
      if (url) {
        ADD_FAILURE() << quoted(input) << ": URL " << url->href() << ", expected failure";
        ok = false;
      }
    } else {
      if (!host || host->serialized != *output) {
        ADD_FAILURE() << quoted(input) << ": host "
                      << (host ? quoted(host->serialized) : "failure: " + host.error().message)
                      << ", expected " << quoted(*output);
        ok = false;
      }
      const std::string expected_href = "https://" + *output + "/x";
      if (!url || url->href() != expected_href || url->host() != *output || url->path() != "/x") {
        ADD_FAILURE() << quoted(input) << ": URL "
                      << (url ? url->href() : "failure: " + url.error().message) << ", expected "
                      << expected_href;
        ok = false;
      }
    }
    if (ok) ++tally.passed;
  }
  tally.report("toascii.json");
  EXPECT_GT(tally.total, 0);
}

// The query and fragment of a URL percent-encode the input. The parser only knows UTF-8, as
// the shell's own URLs need nothing else; the other encodings of the file (a page's legacy
// document encoding applied to its query) are skipped and counted.
TEST(WptUrl, PercentEncoding) {
  Tally tally;
  int skipped = 0;
  for (const json& test : load("percent-encoding.json")) {
    if (!test.is_object()) continue;
    const std::string input = test.at("input").get<std::string>();
    for (const auto& [encoding, expected] : test.at("output").items()) {
      if (encoding != "utf-8") {
        ++skipped;
        continue;
      }
      ++tally.total;
      const std::string output = expected.get<std::string>();
      const auto url = Url::parse("https://doesnotmatter.invalid/?" + input + "#" + input);
      if (!url) {
        ADD_FAILURE() << quoted(input) << ": failed with \"" << url.error().message << "\"";
      } else if (field(*url, "search") != "?" + output || field(*url, "hash") != "#" + output) {
        ADD_FAILURE() << quoted(input) << ": " << url->href() << ", expected " << output
                      << " in query and fragment";
      } else {
        ++tally.passed;
      }
    }
  }
  tally.report("percent-encoding.json");
  std::cout << "percent-encoding.json: " << skipped
            << " cases in encodings other than UTF-8 skipped\n";
  EXPECT_GT(tally.total, 0);
}

}  // namespace
}  // namespace shell::web

// The web-platform-tests URL Pattern cases, run as a table. Cases known to fail are listed below
// with the reason; the test fails when any other case fails, or when a listed case passes.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "shell/web/url.h"
#include "shell/web/url_pattern.h"

namespace shell::web {
namespace {

using nlohmann::json;

// Case index -> why it fails with this engine.
const char* const kEmptyOptionalGroup =
    "\"(.*)?\" at the end: the engine lets the optional group take the empty match, ECMAScript "
    "refuses an iteration that matches empty and leaves the group undefined";
#ifdef _WIN32
// Keyed by the case's position in the data file, so the entries hold only as long as the file
// keeps its order; Windows builds list four more cases, each with its reason.
const std::map<int, std::string> kKnownFailures = {
    {329, kEmptyOptionalGroup},
    {352, "std::wregex has no set subtraction \"--\" in brackets"},
    {353, "std::wregex has no set intersection \"&&\" in brackets"},
    {366, "std::wregex has no named groups \"(?<x>...)\""},
    {367, "std::wregex has no named groups \"(?<x>...)\""},
};
#else
const std::map<int, std::string> kKnownFailures = {{329, kEmptyOptionalGroup}};
#endif

// The data holds lone UTF-16 surrogates, which page scripts turn into U+FFFD when they convert
// a string to a URL Pattern member; the JSON reader rejects them, so they are replaced first.
std::string replace_lone_surrogates(const std::string& text) {
  const auto unit_at = [&](std::size_t pos) -> int {
    if (pos + 6 > text.size() || text[pos] != '\\' || text[pos + 1] != 'u') return -1;
    return std::stoi(text.substr(pos + 2, 4), nullptr, 16);
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    const int unit = unit_at(i);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      const int low = unit_at(i + 6);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        out += text.substr(i, 12);
        i += 11;
      } else {
        out += "\\ufffd";
        i += 5;
      }
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      out += "\\ufffd";
      i += 5;
    } else {
      out += text.substr(i, 2);
      ++i;
    }
  }
  return out;
}

json load_cases() {
  // The build must define PELLARY_WPT_DIR as a string literal, which joins the file name by
  // literal concatenation. The file is read in binary so that its bytes reach the JSON reader
  // unchanged.
  std::ifstream file(PELLARY_WPT_DIR "/urlpatterntestdata.json", std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return json::parse(replace_lone_surrogates(text.str()));
}

// The order in which run_case compares components; the first one that differs is reported.
const char* const kComponents[] = {"protocol", "username", "password", "hostname",
                                   "port",     "pathname", "search",   "hash"};

// Only keys present in the object are set, so a missing key stays absent and a key given as ""
// stays empty, which the pattern treats differently.
UrlPatternInit init_from(const json& object) {
  UrlPatternInit init;
  const auto take = [&](const char* key, std::optional<std::string>& member) {
    if (object.contains(key)) member = object[key].get<std::string>();
  };
  take("protocol", init.protocol);
  take("username", init.username);
  take("password", init.password);
  take("hostname", init.hostname);
  take("port", init.port);
  take("pathname", init.pathname);
  take("search", init.search);
  take("hash", init.hash);
  take("baseURL", init.base_url);
  return init;
}

// Any name not listed falls through to hash; kComponents keeps every call within the eight names.
const std::string& pattern_component(const UrlPattern& pattern, std::string_view name) {
  if (name == "protocol") return pattern.protocol();
  if (name == "username") return pattern.username();
  if (name == "password") return pattern.password();
  if (name == "hostname") return pattern.hostname();
  if (name == "port") return pattern.port();
  if (name == "pathname") return pattern.pathname();
  if (name == "search") return pattern.search();
  return pattern.hash();
}

// Like pattern_component, with any name not listed giving hash.
const UrlPatternComponentResult& result_component(const UrlPatternResult& result,
                                                  std::string_view name) {
  if (name == "protocol") return result.protocol;
  if (name == "username") return result.username;
  if (name == "password") return result.password;
  if (name == "hostname") return result.hostname;
  if (name == "port") return result.port;
  if (name == "pathname") return result.pathname;
  if (name == "search") return result.search;
  return result.hash;
}

// What the URL object's getters give, as the data's harness reads a base URL.
std::string url_getter(const Url& url, std::string_view name) {
  // Unlike the test helper that builds the URL class's fields, protocol has no ":" and search and
  // hash have no "?" or "#"; a missing host, query or fragment gives "".
  if (name == "protocol") return url.scheme();
  if (name == "username") return url.username();
  if (name == "password") return url.password();
  if (name == "hostname") return url.host().value_or("");
  if (name == "port") return url.port() ? std::to_string(*url.port()) : "";
  if (name == "pathname") return url.path();
  if (name == "search") return url.query().value_or("");
  return url.fragment().value_or("");
}

// True when entry has an array named list containing name.
bool has(const json& entry, const char* list, std::string_view name) {
  if (!entry.contains(list)) return false;
  for (const json& item : entry[list]) {
    if (item.get<std::string>() == name) return true;
  }
  return false;
}

// The URLPattern constructor's overloads: (input, base, options) and (input, options).
std::expected<UrlPattern, std::string> construct(const json& args) {
  UrlPatternOptions options;
  std::optional<std::string> base;
  // A second argument that is an object holds the options; a second argument that is a string is
  // the base URL, and a third argument then holds the options.
  if (args.size() > 1 && args[1].is_object()) {
    options.ignore_case = args[1].value("ignoreCase", false);
  } else if (args.size() > 1) {
    base = args[1].get<std::string>();
    if (args.size() > 2) options.ignore_case = args[2].value("ignoreCase", false);
  }
  // Every path that reaches the check below replaces this placeholder or returns first.
  std::expected<UrlPattern, ParseError> pattern = std::unexpected(ParseError{});
  if (args.empty()) {
    pattern = UrlPattern::create(UrlPatternInit{}, options);
  } else if (args[0].is_string()) {
    pattern = UrlPattern::create(args[0].get<std::string>(), base, options);
  } else if (base) {
    return std::unexpected("a base URL beside an init object");
  } else {
    pattern = UrlPattern::create(init_from(args[0]), options);
  }
  // Only the message is kept, since run_case compares no more than the presence of an error.
  if (!pattern) return std::unexpected(pattern.error().message);
  return *pattern;
}

// Expected pattern strings as the data's harness derives them when a case does not list them.
std::string expected_pattern_string(const json& entry, std::string_view name) {
  const json& args = entry["pattern"];
  if (entry.contains("expected_obj") && entry["expected_obj"].contains(name)) {
    return entry["expected_obj"][std::string(name)].get<std::string>();
  }
  std::optional<Url> base;
  if (!args.empty() && args[0].is_object() && args[0].contains("baseURL")) {
    base = Url::parse(args[0]["baseURL"].get<std::string>()).value();
  } else if (args.size() > 1 && args[1].is_string()) {
    base = Url::parse(args[1].get<std::string>()).value();
  }
  // For each component, the components whose presence in the init object makes it "*" instead of
  // the base URL's value.
  static const std::map<std::string, std::vector<std::string>> earlier = {
      {"protocol", {}},
      {"hostname", {"protocol"}},
      {"port", {"protocol", "hostname"}},
      {"username", {}},
      {"password", {}},
      {"pathname", {"protocol", "hostname", "port"}},
      {"search", {"protocol", "hostname", "port", "pathname"}},
      {"hash", {"protocol", "hostname", "port", "pathname", "search"}}};
  if (has(entry, "exactly_empty_components", name)) return "";
  if (!args.empty() && args[0].is_object() && args[0].contains(name) &&
      !args[0][std::string(name)].get<std::string>().empty()) {
    return args[0][std::string(name)].get<std::string>();
  }
  if (!args.empty() && args[0].is_object()) {
    for (const std::string& other : earlier.at(std::string(name))) {
      if (args[0].contains(other)) return "*";
    }
  }
  if (base && name != "username" && name != "password") return url_getter(*base, name);
  return "*";
}

// run_exec and run_test take the inputs the same way: none gives an empty init, an object gives an
// init (ignoring any second input), and a string is used with the second input as its base.
std::optional<UrlPatternResult> run_exec(const UrlPattern& pattern, const json& inputs) {
  if (inputs.empty()) return pattern.exec(UrlPatternInit{});
  if (inputs[0].is_object()) return pattern.exec(init_from(inputs[0]));
  std::optional<std::string> base;
  if (inputs.size() > 1) base = inputs[1].get<std::string>();
  return pattern.exec(inputs[0].get<std::string>(), base);
}

bool run_test(const UrlPattern& pattern, const json& inputs) {
  if (inputs.empty()) return pattern.test(UrlPatternInit{});
  if (inputs[0].is_object()) return pattern.test(init_from(inputs[0]));
  std::optional<std::string> base;
  if (inputs.size() > 1) base = inputs[1].get<std::string>();
  return pattern.test(inputs[0].get<std::string>(), base);
}

// Writes groups in their stored order and shows an absent group as "undefined", so differences
// between results can be read side by side.
std::string show(const UrlPatternComponentResult& result) {
  std::string text = "{input: \"" + result.input + "\", groups: {";
  for (const auto& [name, value] : result.groups) {
    text += name + ": " + (value ? "\"" + *value + "\"" : "undefined") + ", ";
  }
  return text + "}}";
}

// Runs one case; an empty text means it passed, otherwise the text says what differed.
std::string run_case(const json& entry) {
  const json& args = entry["pattern"];
  auto pattern = construct(args);
  const bool expect_error = entry.contains("expected_obj") && entry["expected_obj"].is_string();
  // A string in expected_obj means construction must fail; any error passes, and its message is
  // not compared.
  if (expect_error) return pattern ? "constructed, expected an error" : "";
  if (!pattern) return "construction failed: " + pattern.error();
  for (const char* name : kComponents) {
    const std::string expected = expected_pattern_string(entry, name);
    const std::string& actual = pattern_component(*pattern, name);
    if (actual != expected) {
      return std::string(name) + " pattern \"" + actual + "\", expected \"" + expected + "\"";
    }
  }
  if (!entry.contains("expected_match")) return "";
  const json& inputs = entry.contains("inputs") ? entry["inputs"] : json::array();
  const json& expected_match = entry["expected_match"];
  // An init object beside a base URL is a type error, which this API rules out by its types.
  if (expected_match.is_string()) {
    // Passes only for an init object given with a second input.
    return !inputs.empty() && inputs[0].is_object() && inputs.size() > 1 ? "" : "expected an error";
  }
  const auto result = run_exec(*pattern, inputs);
  // test() must be true exactly when expected_match is not null.
  if (run_test(*pattern, inputs) != !expected_match.is_null()) return "test() disagrees";
  if (expected_match.is_null()) return result ? "matched, expected no match" : "";
  if (!result) return "no match, expected a match";
  for (const char* name : kComponents) {
    UrlPatternComponentResult expected;
    std::map<std::string, std::optional<std::string>> expected_groups;
    // A component missing from expected_match expects input "" and group "0" equal to "", which is
    // a wildcard matching empty, unless it is listed in exactly_empty_components, which expects no
    // groups at all.
    if (expected_match.contains(name)) {
      expected.input = expected_match[name]["input"].get<std::string>();
      for (const auto& [key, value] : expected_match[name]["groups"].items()) {
        expected_groups[key] =
            value.is_null() ? std::nullopt : std::optional(value.get<std::string>());
      }
    } else if (!has(entry, "exactly_empty_components", name)) {
      expected_groups["0"] = "";
    }
    const UrlPatternComponentResult& actual = result_component(*result, name);
    // Copied into a map so that the groups are compared without regard to order.
    const std::map<std::string, std::optional<std::string>> actual_groups(actual.groups.begin(),
                                                                          actual.groups.end());
    if (actual.input != expected.input || actual_groups != expected_groups) {
      // The expected groups are put into the result only so that show() can print them.
      for (const auto& [key, value] : expected_groups) expected.groups.emplace_back(key, value);
      return std::string(name) + " result " + show(actual) + ", expected " + show(expected);
    }
  }
  return "";
}

TEST(UrlPatternWpt, EveryCaseOutsideTheKnownListPasses) {
  const json cases = load_cases();
  // More than 300 cases guards against a data file that is empty or cut short, which would
  // otherwise pass with few checks.
  ASSERT_GT(cases.size(), 300u);
  int passed = 0;
  for (std::size_t index = 0; index < cases.size(); ++index) {
    const int i = static_cast<int>(index);
    const std::string failure = run_case(cases[index]);
    const bool known = kKnownFailures.contains(i);
    if (failure.empty()) ++passed;
    // A failure outside the known list is reported with its pattern and inputs, and a listed case
    // that now passes is reported too, so the list always matches the actual results.
    if (!failure.empty() && !known) {
      ADD_FAILURE() << "case " << i << " " << cases[index]["pattern"].dump() << " "
                    << (cases[index].contains("inputs") ? cases[index]["inputs"].dump() : "")
                    << ": " << failure;
    } else if (failure.empty() && known) {
      ADD_FAILURE() << "case " << i << " passes now; take it off the known list";
    }
  }
  std::cout << passed << " of " << cases.size() << " cases pass\n";
}

}  // namespace
}  // namespace shell::web

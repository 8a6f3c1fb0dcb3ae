// The opener's address check against its scope entries.
#include "shell/plugins/opener/url_scope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shell::opener {
namespace {

// A parse failure shows as a failed expectation carrying the entry text and the error's display
// text.
ScopeEntry entry(const char* json) {
  auto parsed = ScopeEntry::from_json(nlohmann::json::parse(json));
  EXPECT_TRUE(parsed) << json << ": " << parsed.error().display();
  return std::move(*parsed);
}

// The check's outcome with a refusal as the text the page would see.
std::expected<OpenWith, std::string> checked(std::string_view url,
                                             const std::optional<std::string>& with,
                                             const std::vector<const ScopeEntryLists*>& scopes) {
  // Turns a refusal into its display text so outcomes compare against plain strings.
  auto outcome = check_open_url(url, with, scopes);
  if (!outcome) return std::unexpected(outcome.error().display());
  return *outcome;
}

// Four allow entries, mailto, tel, http and https, each ending in "*", and no deny entries.
ScopeEntryLists built_in() {
  ScopeEntryLists lists;
  for (const char* pattern : {R"({"url":"mailto:*"})", R"({"url":"tel:*"})",
                              R"({"url":"http://*"})", R"({"url":"https://*"})"})
    lists.allowed.push_back(entry(pattern));
  return lists;
}

TEST(OpenerUrlScopeTest, BuiltInEntries) {
  const ScopeEntryLists scope = built_in();
  struct Case {
    std::string url;
    std::optional<std::string> with;
    std::expected<OpenWith, std::string> outcome;
  } const cases[] = {
      {"https://example.com/a?b#c", std::nullopt, OpenWith{}},
      {"http://dealer.pellary.in/", std::nullopt, OpenWith{}},
      {"mailto:", std::nullopt, OpenWith{}},  // "*" matches the empty run
      {"tel:+911234", std::nullopt, OpenWith{}},
      {"http:\\\\example.com", std::nullopt, OpenWith{}},  // "/" in a pattern matches "\"
      {"HTTPS://example.com/", std::nullopt,
       std::unexpected("Not allowed to open url HTTPS://example.com/")},
      {"ftp://example.com/", std::nullopt,
       std::unexpected("Not allowed to open url ftp://example.com/")},
      {"file:///etc/passwd", std::nullopt,
       std::unexpected("Not allowed to open url file:///etc/passwd")},
      {" https://example.com/", std::nullopt,
       std::unexpected("Not allowed to open url  https://example.com/")},
      {"https:/example.com", std::nullopt,
       std::unexpected("Not allowed to open url https:/example.com")},
      {"https://example.com/", "firefox",
       std::unexpected("Not allowed to open url https://example.com/ with firefox")},
      {"https://example.com/", "inAppBrowser",
       std::unexpected("Not allowed to open url https://example.com/ with inAppBrowser")},
      {"https://example.com/", "",
       std::unexpected("Not allowed to open url https://example.com/ with ")},
  };
  for (const Case& c : cases) EXPECT_EQ(checked(c.url, c.with, {&scope}), c.outcome) << c.url;
}

// An entry list with nothing allowed refuses, and so does an empty list of scopes.
TEST(OpenerUrlScopeTest, NoAllowEntriesRefusesEverything) {
  const ScopeEntryLists empty;
  EXPECT_EQ(checked("https://example.com/", std::nullopt, {&empty}),
            std::unexpected("Not allowed to open url https://example.com/"));
  EXPECT_FALSE(check_open_url("https://example.com/", std::nullopt, {}));
}

// A deny match in the command scope refuses although the global https entry would allow it. An
// entry with a named "app" admits that name, "app": true admits any other name, and the admitted
// name comes back in OpenWith. A "path" entry does not admit an address that equals a path.
TEST(OpenerUrlScopeTest, DenyEntriesWinAndAppConditions) {
  ScopeEntryLists command;
  command.denied.push_back(entry(R"({"url":"https://blocked.example/*"})"));
  command.allowed.push_back(entry(R"({"url":"https://*","app":"firefox"})"));
  command.allowed.push_back(entry(R"({"url":"https://*","app":true})"));
  command.allowed.push_back(entry(R"({"path":"/tmp/*"})"));
  const ScopeEntryLists global = built_in();

  struct Case {
    std::string url;
    std::optional<std::string> with;
    std::expected<OpenWith, std::string> outcome;
  } const cases[] = {
      {"https://blocked.example/x", std::nullopt,
       std::unexpected("Not allowed to open url https://blocked.example/x")},
      {"https://ok.example/", "firefox", OpenWith{"firefox"}},
      {"https://ok.example/", "chromium", OpenWith{"chromium"}},
      // Admitted first, then "inAppBrowser" means the default handler.
      {"https://ok.example/", "inAppBrowser", OpenWith{}},
      {"/tmp/file", std::nullopt, std::unexpected("Not allowed to open url /tmp/file")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(checked(c.url, c.with, {&command, &global}), c.outcome) << c.url;
}

// Each malformed entry has its own message with the "opener scope entry:" prefix; a bad glob also
// reports the byte offset and the pattern.
TEST(OpenerUrlScopeTest, EntryConversionErrors) {
  const struct Case {
    const char* json;
    std::string message;
  } cases[] = {
      {R"("https://*")", "opener scope entry: expected an object"},
      {R"({})", R"(opener scope entry: expected a "url" or a "path")"},
      {R"({"url":5})", R"(opener scope entry: "url" must be a string)"},
      {R"({"url":"[a"})",
       R"(opener scope entry: invalid url pattern: unclosed "[" in glob pattern at byte 0: [a)"},
      {R"({"url":"https://*","app":3})",
       R"(opener scope entry: "app" must be a boolean or a string)"},
      {R"({"path":false})", R"(opener scope entry: "path" must be a string)"},
  };
  // ASSERT_FALSE stops at an entry that parses unexpectedly, before error() is read.
  for (const Case& c : cases) {
    auto parsed = ScopeEntry::from_json(nlohmann::json::parse(c.json));
    ASSERT_FALSE(parsed) << c.json;
    EXPECT_EQ(parsed.error().display(), c.message);
  }
}

}  // namespace
}  // namespace shell::opener

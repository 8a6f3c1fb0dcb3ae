#include "shell/acl/append_capability.h"

#include <gtest/gtest.h>

#include "acl_fixture.h"

namespace shell {
namespace {

RuntimeCapability capability(std::vector<std::string> permissions) {
  RuntimeCapability c;
  c.identifier = "cap";
  c.remote_urls = {"https://example.com/*"};
  c.windows = {"main"};
  c.permissions = std::move(permissions);
  return c;
}

// "L" for a local grant, the pattern text for a remote one, then the scope id if any.
std::vector<std::string> describe(const std::vector<CommandGrant>& grants) {
  std::vector<std::string> out;
  for (const auto& g : grants) {
    std::string text = g.context.is_local() ? "L" : g.context.remote->text();
    for (const auto& w : g.windows) text += " w=" + w.text();
    if (g.scope_id) text += " #" + std::to_string(*g.scope_id);
    out.push_back(text);
  }
  return out;
}

TEST(AppendCapabilityTest, GrantsScopesAndPlatforms) {
  const auto catalogue = testing::fx_catalogue();
  AccessTable table;
  auto outcome = append_capability(table, catalogue,
                                   capability({"fx:allow-a", "fx:deny-b", "fx:allow-c", "fx:urls",
                                               "fx:allow-here", "fx:allow-elsewhere"}));
  ASSERT_TRUE(outcome) << outcome.error().display();
  EXPECT_TRUE(outcome->global_scopes_changed);

  using Grants = std::vector<std::string>;
  const Grants plain = {"L w=main", "https://example.com/* w=main"};
  EXPECT_EQ(describe(table.allowed_commands.at("plugin:fx|a")), plain);
  EXPECT_EQ(describe(table.allowed_commands.at("plugin:fx|here")), plain);
  EXPECT_FALSE(table.allowed_commands.contains("plugin:fx|elsewhere"));
  EXPECT_FALSE(table.allowed_commands.contains("plugin:fx|b"));
  EXPECT_EQ(describe(table.denied_commands.at("plugin:fx|b")), plain);
  EXPECT_EQ(describe(table.allowed_commands.at("plugin:fx|c")),
            (Grants{"L w=main #1", "https://example.com/* w=main #1"}));
  EXPECT_EQ(nlohmann::json(table.command_scopes.at(1).allowed), nlohmann::json::parse("[1,2]"));
  EXPECT_EQ(nlohmann::json(table.global_scopes.at("fx").allowed),
            nlohmann::json::parse(R"([{"v":"x"}])"));
  EXPECT_EQ(nlohmann::json(table.global_scopes.at("fx").denied),
            nlohmann::json::parse(R"([{"v":"y"}])"));
}

TEST(AppendCapabilityTest, AppendsWithoutReplacing) {
  const auto catalogue = testing::fx_catalogue();
  AccessTable table;
  ASSERT_TRUE(append_capability(table, catalogue, capability({"fx:default"})));
  RuntimeCapability remote_only = capability({"fx:default", "fx:allow-c", "fx:allow-c"});
  remote_only.local = false;
  remote_only.remote_urls = {"http://localhost:5173/*"};
  ASSERT_TRUE(append_capability(table, catalogue, remote_only));

  EXPECT_EQ(describe(table.allowed_commands.at("plugin:fx|a")),
            (std::vector<std::string>{"L w=main", "https://example.com/* w=main",
                                      "http://localhost:5173/* w=main"}));
  // Each scoped permission gets a scope id of its own.
  EXPECT_EQ(describe(table.allowed_commands.at("plugin:fx|c")),
            (std::vector<std::string>{"http://localhost:5173/* w=main #1",
                                      "http://localhost:5173/* w=main #2"}));
  EXPECT_EQ(nlohmann::json(table.global_scopes.at("fx").allowed),
            nlohmann::json::parse(R"([{"v":"x"},{"v":"x"}])"));
}

TEST(AppendCapabilityTest, FailureLeavesTheTableUntouched) {
  const auto catalogue = testing::fx_catalogue();
  RuntimeCapability bad_window = capability({"fx:allow-a"});
  bad_window.windows = {"[main"};
  RuntimeCapability bad_remote = capability({"fx:allow-a"});
  bad_remote.remote_urls = {"https://example.com:99999/*"};
  const struct Case {
    RuntimeCapability capability;
    std::string message;
  } cases[] = {
      {capability({"fx:allow-a", "fx:allow-z"}), "permission `allow-z` not found in manifest `fx`"},
      {capability({"fx:allow-a", "nothing:default"}),
       "permission manifest `nothing` not found; available manifests: fx"},
      {bad_window,
       "invalid label pattern `[main`: unclosed \"[\" in glob pattern at byte 0: [main"},
      {bad_remote,
       "invalid remote pattern `https://example.com:99999/*`: invalid port \"99999\": "
       "invalid port number"},
  };
  for (const Case& c : cases) {
    AccessTable table;
    auto outcome = append_capability(table, catalogue, c.capability);
    ASSERT_FALSE(outcome) << c.message;
    EXPECT_EQ(outcome.error().display(), c.message);
    EXPECT_TRUE(table.allowed_commands.empty());
    EXPECT_TRUE(table.global_scopes.empty());
  }
}

TEST(AppendCapabilityTest, CapabilityForAnotherPlatformAddsNothing) {
  const auto catalogue = testing::fx_catalogue();
  RuntimeCapability c = capability({"fx:default"});
  c.platforms = std::vector<TargetPlatform>{TargetPlatform::IOS};
  AccessTable table;
  ASSERT_TRUE(append_capability(table, catalogue, c));
  EXPECT_TRUE(table.allowed_commands.empty());
}

}  // namespace
}  // namespace shell

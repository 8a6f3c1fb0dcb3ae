// The capability added for an overriding address.
#include "src/lib/runtime_capability.h"

#include <gtest/gtest.h>

#include "config/app_context.h"
#include "shell/acl/capability_registry.h"

namespace app {
namespace {

shell::web::Url url(std::string_view text) {
  auto parsed = shell::web::Url::parse(text);
  EXPECT_TRUE(parsed) << text;
  return *parsed;
}

TEST(RuntimeCapabilityTest, RemotePattern) {
  struct Case {
    std::string address;
    std::string pattern;
  } const cases[] = {
      {"http://localhost:5173/app/", "http://localhost:5173/*"},
      {"http://localhost:5173", "http://localhost:5173/*"},
      {"HTTPS://LocalHost:8443/a?b#c", "https://localhost:8443/*"},
      {"https://localhost:443/", "https://localhost/*"},
      {"https://user:pass@staging.example:8080/x", "https://staging.example:8080/*"},
      {"http://[::1]:3000/", R"(http://[\:\:1]:3000/*)"},
      {"data:text/html,hello", "data://localhost/*"},
  };
  for (const Case& c : cases) EXPECT_EQ(remote_pattern_for(url(c.address)), c.pattern) << c.address;
}

TEST(RuntimeCapabilityTest, Record) {
  const auto capability = test_address_capability(url("http://localhost:5173/"));
  EXPECT_EQ(capability.identifier, "test-address");
  EXPECT_EQ(capability.description, "");
  EXPECT_EQ(capability.remote_urls, std::vector<std::string>{"http://localhost:5173/*"});
  EXPECT_TRUE(capability.local);
  EXPECT_EQ(capability.windows, std::vector<std::string>{"main"});
  EXPECT_TRUE(capability.webviews.empty());
  EXPECT_EQ(capability.permissions,
            (std::vector<std::string>{"core:default", "opener:default", "deep-link:default"}));
  EXPECT_FALSE(capability.platforms);
}

struct UrlValue {
  std::string url;
  static std::expected<UrlValue, shell::Error> from_json(const nlohmann::json& value) {
    return UrlValue{value.at("url").get<std::string>()};
  }
};

TEST(RuntimeCapabilityTest, AppendsFourGrantsPerKeyAndTheOpenerScopeTwice) {
  shell::AppContext context = config::build_app_context(
      shell::AssetStore{}, [] { return std::expected<shell::IconImage, shell::Error>(); });
  const auto registry = shell::make_capability_registry(context);
  ASSERT_EQ((*registry->global_scope<UrlValue>("opener"))->allowed.size(), 4u);

  add_runtime_capability(*registry, url("http://localhost:5173/app/"));

  const auto table = registry->snapshot();
  EXPECT_EQ(table.allowed_commands.size(), 95u);
  for (const auto& [key, grants] : table.allowed_commands) {
    ASSERT_EQ(grants.size(), 4u) << key;
    EXPECT_TRUE(grants[0].context.is_local());
    EXPECT_EQ(grants[1].context.remote->text(), "https://dealer.pellary.in/*");
    EXPECT_TRUE(grants[2].context.is_local());
    EXPECT_EQ(grants[3].context.remote->text(), "http://localhost:5173/*");
  }
  auto scope = registry->global_scope<UrlValue>("opener");
  ASSERT_TRUE(scope);
  std::vector<std::string> urls;
  for (const auto& entry : (*scope)->allowed) urls.push_back(entry.url);
  EXPECT_EQ(urls, (std::vector<std::string>{"mailto:*", "tel:*", "http://*", "https://*",
                                            "mailto:*", "tel:*", "http://*", "https://*"}));

  struct Case {
    std::string window;
    std::string page;
    bool admitted;
  } const cases[] = {
      {"main", "http://localhost:5173/app/page?x#y", true},
      {"other", "http://localhost:5173/", false},
      {"main", "http://localhost:5174/", false},
      {"main", "https://dealer.pellary.in/", true},
  };
  for (const Case& c : cases) {
    auto grants =
        registry->resolve("plugin:window|title", c.window, c.window, registry->classify(c.page));
    EXPECT_EQ(grants.has_value(), c.admitted) << c.window << " " << c.page;
  }
}

TEST(RuntimeCapabilityTest, AnIpv6AddressIsGrantedItsOwnPages) {
  shell::AppContext context = config::build_app_context(
      shell::AssetStore{}, [] { return std::expected<shell::IconImage, shell::Error>(); });
  const auto registry = shell::make_capability_registry(context);
  add_runtime_capability(*registry, url("http://[::1]:3000/"));
  auto page = [&](std::string_view address) {
    return registry->resolve("plugin:app|version", "main", "main", registry->classify(address));
  };
  EXPECT_TRUE(page("http://[::1]:3000/orders?x#y"));
  EXPECT_FALSE(page("http://[::1]:3001/"));
  EXPECT_FALSE(page("http://[::2]:3000/"));
}

}  // namespace
}  // namespace app

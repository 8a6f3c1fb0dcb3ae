#include "shell/acl/capability_registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "acl_fixture.h"
#include "shell/acl/append_capability.h"

namespace shell {
namespace {

web::Url url(std::string_view text) {
  auto parsed = web::Url::parse(text);
  EXPECT_TRUE(parsed) << text;
  return *parsed;
}

// Local pages and pages of https://remote.example in the window "main"; "plugin:fx|b" allowed for
// both but denied for local pages; "plugin:fx|a" also for web views "side-*" in any window.
std::unique_ptr<CapabilityRegistry> registry() {
  auto catalogue = testing::fx_catalogue();
  AccessTable table;
  RuntimeCapability main;
  main.identifier = "main";
  main.remote_urls = {"https://remote.example/*"};
  main.windows = {"main"};
  main.permissions = {"fx:allow-a", "fx:allow-b", "fx:urls"};
  RuntimeCapability deny;
  deny.identifier = "deny";
  deny.windows = {"nowhere"};
  deny.permissions = {"fx:deny-b"};
  RuntimeCapability side;
  side.identifier = "side";
  side.windows = {"nowhere"};
  side.webviews = {"side-*"};
  side.permissions = {"fx:allow-a"};
  for (const auto& c : {main, deny, side}) EXPECT_TRUE(append_capability(table, catalogue, c));
  return std::make_unique<CapabilityRegistry>(std::move(catalogue), std::move(table), false,
                                              url("https://dealer.example/"),
                                              std::vector<std::string>{"asset"});
}

TEST(CapabilityRegistryTest, ClassifiesPages) {
  const auto r = registry();
  struct Case {
    std::string address;
    bool local;
  } const cases[] = {
      {"https://dealer.example/orders?id=1#top", true},
      {"https://dealer.example:443/", true},
      {"https://DEALER.example/", true},
      {"https://dealer.example:8443/", false},
      {"http://dealer.example/", false},
      {"https://shell.localhost/index.html", true},
      {"http://shell.localhost/", true},
      {"https://SHELL.localhost/", true},
      {"https://x.shell.localhost/", false},
      {"shell://localhost/", false},
      {"http://asset.localhost/a.png", true},
      {"https://remote.example/", false},
      {"about:blank", false},
      {"not an address", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(r->classify(c.address).is_local(), c.local) << c.address;
}

TEST(CapabilityRegistryTest, ResolvesCalls) {
  const auto r = registry();
  struct Case {
    std::string command;
    std::string webview;
    std::string window;
    std::string page;
    std::optional<std::size_t> grants;  // nothing: no access
  } const cases[] = {
      {"plugin:fx|a", "main", "main", "https://dealer.example/", 1},
      {"plugin:fx|a", "main", "main", "https://remote.example/deep/path?q#h", 1},
      {"plugin:fx|a", "main", "main", "https://remote.example", 1},
      {"plugin:fx|a", "main", "other", "https://dealer.example/", std::nullopt},
      {"plugin:fx|a", "main", "Main", "https://dealer.example/", std::nullopt},
      {"plugin:fx|a", "main", "main", "https://remote.example:8443/", std::nullopt},
      {"plugin:fx|a", "main", "main", "https://elsewhere.example/", std::nullopt},
      {"plugin:fx|a", "main", "main", "not an address", std::nullopt},
      {"plugin:fx|A", "main", "main", "https://dealer.example/", std::nullopt},
      {"plugin:fx|a|x", "main", "main", "https://dealer.example/", std::nullopt},
      {"plugin:fx|nothing", "main", "main", "https://dealer.example/", std::nullopt},
      {"a", "main", "main", "https://dealer.example/", std::nullopt},
      // The web view label can admit a call whatever the window.
      {"plugin:fx|a", "side-1", "other", "https://dealer.example/", 1},
      {"plugin:fx|a", "side-1", "main", "https://dealer.example/", 2},
      // A denial refuses every page of its execution context, labels aside.
      {"plugin:fx|b", "main", "main", "https://dealer.example/", std::nullopt},
      {"plugin:fx|b", "main", "main", "https://remote.example/", 1},
  };
  for (const Case& c : cases) {
    auto grants = r->resolve(c.command, c.webview, c.window, r->classify(c.page));
    EXPECT_EQ(grants ? std::optional(grants->size()) : std::nullopt, c.grants)
        << c.command << " " << c.webview << "/" << c.window << " " << c.page;
  }
}

// The grants a check hands out stay readable, in table order, while capabilities are added
// (the bridge reads them after the lock is gone); more than a handful match here too.
TEST(CapabilityRegistryTest, MatchedGrantsOutliveAddedCapabilities) {
  const auto r = registry();
  const PageKind page = r->classify("https://dealer.example/");
  const auto before = r->resolve("plugin:fx|a", "side-1", "main", page);
  ASSERT_TRUE(before);
  const auto windows_of = [](const MatchingGrants& grants) {
    std::vector<std::string> windows;
    for (const CommandGrant& grant : grants) windows.push_back(grant.windows.at(0).text());
    return windows;
  };
  ASSERT_EQ(windows_of(*before), (std::vector<std::string>{"main", "nowhere"}));

  for (int i = 0; i < 6; ++i) {
    RuntimeCapability more;
    more.identifier = "more-" + std::to_string(i);
    more.windows = {"main-" + std::to_string(i), "main"};
    more.permissions = {"fx:allow-a"};
    r->add_capability(more);
  }
  EXPECT_EQ(windows_of(*before), (std::vector<std::string>{"main", "nowhere"}));
  const auto after = r->resolve("plugin:fx|a", "side-1", "main", page);
  ASSERT_TRUE(after);
  EXPECT_EQ(windows_of(*after), (std::vector<std::string>{"main", "nowhere", "main-0", "main-1",
                                                          "main-2", "main-3", "main-4", "main-5"}));
  ASSERT_EQ(after->size(), 8u);
  EXPECT_EQ((*after)[7].windows.at(0).text(), "main-5");
  EXPECT_EQ(r->resolve("plugin:fx|a", "main", "main-5", page)->size(), 1u);
}

struct Counted {
  static inline std::atomic<int> conversions = 0;
  std::string v;
  static std::expected<Counted, Error> from_json(const nlohmann::json& value) {
    ++conversions;
    if (!value.is_object() || !value.contains("v")) return std::unexpected(Error("no v"));
    return Counted{value["v"].get<std::string>()};
  }
};

struct Picky {
  static std::expected<Picky, Error> from_json(const nlohmann::json&) {
    return std::unexpected(Error("unsupported entry"));
  }
};

TEST(CapabilityRegistryTest, GlobalScopeIsConvertedOnceUntilACapabilityAddsValues) {
  const auto r = registry();
  Counted::conversions = 0;
  auto first = r->global_scope<Counted>("fx");
  ASSERT_TRUE(first) << first.error().display();
  ASSERT_EQ((*first)->allowed.size(), 1u);
  EXPECT_EQ((*first)->allowed[0].v, "x");
  ASSERT_EQ((*first)->denied.size(), 1u);
  EXPECT_EQ((*first)->denied[0].v, "y");
  auto again = r->global_scope<Counted>("fx");
  EXPECT_EQ(again->get(), first->get());
  EXPECT_EQ(Counted::conversions, 2);

  auto none = r->global_scope<Counted>("nobody");
  ASSERT_TRUE(none);
  EXPECT_TRUE((*none)->allowed.empty() && (*none)->denied.empty());

  RuntimeCapability more;
  more.identifier = "more";
  more.windows = {"main"};
  more.permissions = {"fx:urls"};
  r->add_capability(more);
  auto after = r->global_scope<Counted>("fx");
  ASSERT_TRUE(after);
  EXPECT_EQ((*after)->allowed.size(), 2u);
  EXPECT_EQ((*first)->allowed.size(), 1u);  // earlier readers keep their lists
}

TEST(CapabilityRegistryTest, ConversionFailureFailsTheCallAndCachesNothing) {
  const auto r = registry();
  for (int call = 0; call < 2; ++call) {
    auto converted = r->global_scope<Picky>("fx");
    ASSERT_FALSE(converted);
    EXPECT_EQ(converted.error().display(), "unsupported entry");
  }
  // A facility without a scope converts nothing, so it cannot fail.
  EXPECT_TRUE(r->global_scope<Picky>("nobody"));
}

TEST(CapabilityRegistryDeathTest, UnresolvableCapabilityStopsTheProcess) {
  const auto r = registry();
  RuntimeCapability broken;
  broken.identifier = "broken";
  broken.permissions = {"fx:allow-missing"};
  EXPECT_DEATH(r->add_capability(broken),
               "capability `broken` could not be added: permission `allow-missing` not found in "
               "manifest `fx`");
}

}  // namespace
}  // namespace shell

// The bridge's memory of each web view's page kind.
#include "shell/bridge/page_kind_cache.h"

#include <gtest/gtest.h>

#include "shell/acl/capability_registry.h"

namespace shell {
namespace {

std::unique_ptr<CapabilityRegistry> registry() {
  auto frontend = web::Url::parse("https://dealer.example/");
  EXPECT_TRUE(frontend);
  return std::make_unique<CapabilityRegistry>(PermissionCatalogue{}, AccessTable{}, false,
                                              *frontend);
}

TEST(PageKindCacheTest, FollowsEachWebViewsNavigations) {
  const auto r = registry();
  PageKindCache cache;
  const auto local = cache.classify(*r, "main", "https://dealer.example/orders");
  ASSERT_TRUE(local->is_local());
  EXPECT_EQ(cache.classify(*r, "main", "https://dealer.example/orders"), local);

  // Another web view on a remote page does not disturb the first one's memory.
  const auto side = cache.classify(*r, "side", "https://remote.example/a?b");
  ASSERT_FALSE(side->is_local());
  ASSERT_NE(side->remote_address(), nullptr);
  EXPECT_EQ(side->remote_address()->path(), "/a");
  EXPECT_EQ(cache.classify(*r, "main", "https://dealer.example/orders"), local);

  // A navigation elsewhere, then back: classified anew each time; earlier answers stay valid.
  const auto moved = cache.classify(*r, "main", "https://remote.example/");
  EXPECT_FALSE(moved->is_local());
  EXPECT_TRUE(local->is_local());
  EXPECT_TRUE(cache.classify(*r, "main", "https://dealer.example/orders")->is_local());
  EXPECT_FALSE(cache.classify(*r, "main", "not an address")->is_local());
  EXPECT_FALSE(cache.classify(*r, "main", "")->is_local());
  EXPECT_TRUE(cache.classify(*r, "main", "https://shell.localhost/")->is_local());
}

}  // namespace
}  // namespace shell

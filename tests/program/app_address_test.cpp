/*
 * Checks choose_app_address. With no override it returns the built-in address, not marked as
 * overridden. With an override it parses only that text, marks the result overridden, and reports
 * the parser's error instead of falling back to the built-in address.
 */
#include "src/lib/app_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "config/app_url.h"

namespace {

TEST(AppAddress, WithoutAnOverrideTheBuiltInAddressIsUsed) {
  auto address = app::choose_app_address(std::nullopt);
  ASSERT_TRUE(address.has_value()) << address.error().display();
  EXPECT_EQ(address->url.href(), config::DEFAULT_APP_URL);
  EXPECT_FALSE(address->overridden);
}

struct OverrideCase {
  std::string value;
  std::string href;   // empty: a parse error is expected
  std::string error;  // the parser's display text
};

TEST(AppAddress, AnOverrideIsTakenVerbatimAndNeverFallsBack) {
  // Parsing normalizes the text: scheme and host are lowercased, the https default port 443 is
  // dropped, and an empty path becomes /. An empty value or a bare host is relative and fails.
  const std::vector<OverrideCase> cases = {
      {"http://localhost:5173", "http://localhost:5173/", ""},
      {"HTTPS://LocalHost:443/app/?a=b#c", "https://localhost/app/?a=b#c", ""},
      {"", "", "relative URL without a base"},
      {"dealer.pellary.in", "", "relative URL without a base"},
      {"http://localhost:99999/", "", "invalid port number"},
  };
  for (const OverrideCase& c : cases) {
    auto address = app::choose_app_address(c.value);
    if (c.href.empty()) {
      ASSERT_FALSE(address.has_value()) << c.value;
      EXPECT_EQ(address.error().display(), c.error) << c.value;
    } else {
      ASSERT_TRUE(address.has_value()) << c.value << ": " << address.error().display();
      EXPECT_EQ(address->url.href(), c.href);
      EXPECT_TRUE(address->overridden);
    }
  }
}

}  // namespace

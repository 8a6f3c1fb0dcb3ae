/*
 * Checks that desktop_page_script replaces the single version placeholder in DESKTOP_PAGE_SCRIPT
 * with the given version.
 */
#include "src/lib/desktop_page_script.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

std::size_t count(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(DesktopPageScript, CarriesTheVersionOnceAsTheVersionMember) {
  EXPECT_EQ(count(DESKTOP_PAGE_SCRIPT, app::VERSION_PLACEHOLDER), 1u);
  std::string script = app::desktop_page_script("1.0.0");
  EXPECT_EQ(count(script, app::VERSION_PLACEHOLDER), 0u);
  EXPECT_EQ(count(script, "version: '1.0.0'"), 1u);
  // The length is the original minus the placeholder plus the five characters of 1.0.0, inserted
  // once.
  EXPECT_EQ(script.size(), DESKTOP_PAGE_SCRIPT.size() - app::VERSION_PLACEHOLDER.size() + 5);
}

}  // namespace

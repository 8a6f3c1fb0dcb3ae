/*
 * Checks that the backend's user folders match the environment: roaming config against APPDATA,
 * and both local data and cache against LOCALAPPDATA. std::filesystem::equivalent compares the
 * folders themselves rather than their spelling.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "shell/backend/backend.h"

namespace shell {
namespace {

std::filesystem::path environment_folder(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  // An unset variable yields an empty path, which the test rejects before comparing.
  return value != nullptr ? std::filesystem::path(value) : std::filesystem::path();
}

TEST(UserFolders, AreTheRoamingAndLocalApplicationDataFolders) {
  auto backend = make_platform_backend({"in.pellary.dealer.desktop"});
  ASSERT_TRUE(backend);
  const struct {
    UserFolder folder;
    const wchar_t* variable;
  } cases[] = {
      {UserFolder::RoamingConfig, L"APPDATA"},
      {UserFolder::LocalData, L"LOCALAPPDATA"},
      {UserFolder::Cache, L"LOCALAPPDATA"},
  };
  for (const auto& c : cases) {
    auto folder = (*backend)->user_folder(c.folder);
    ASSERT_TRUE(folder) << folder.error().debug();
    const auto expected = environment_folder(c.variable);
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(std::filesystem::equivalent(*folder, expected)) << folder->string();
  }
}

}  // namespace
}  // namespace shell

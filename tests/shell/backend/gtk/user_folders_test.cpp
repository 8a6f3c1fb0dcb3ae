/*
 * Checks how user_base_folder picks the base folder for each UserFolder from an injected
 * environment lookup. An absolute variable belonging to that folder wins. Otherwise the folder is
 * a fixed path under an absolute HOME, and with neither there is no folder.
 */
#include "shell/backend/gtk/user_folders.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using shell::UserFolder;
using shell::gtk::user_base_folder;

// One table row: the folder asked for, the only variables the lookup can see, and the expected
// path.
struct FolderCase {
  UserFolder folder;
  std::map<std::string, std::string> environment;
  std::string expected;  // empty: an error
};

TEST(UserFoldersTest, XdgVariablesWithHomeDefaults) {
  const FolderCase cases[] = {
      {UserFolder::RoamingConfig, {{"HOME", "/home/u"}}, "/home/u/.config"},
      {UserFolder::LocalData, {{"HOME", "/home/u"}}, "/home/u/.local/share"},
      {UserFolder::Cache, {{"HOME", "/home/u"}}, "/home/u/.cache"},
      {UserFolder::RoamingConfig, {{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/cfg"}}, "/cfg"},
      {UserFolder::LocalData, {{"XDG_DATA_HOME", "/data"}}, "/data"},
      {UserFolder::Cache, {{"HOME", "/home/u"}, {"XDG_CACHE_HOME", "/c"}}, "/c"},
      // Empty and relative values do not count.
      {UserFolder::LocalData, {{"HOME", "/home/u"}, {"XDG_DATA_HOME", ""}}, "/home/u/.local/share"},
      {UserFolder::Cache, {{"HOME", "/home/u"}, {"XDG_CACHE_HOME", "rel/c"}}, "/home/u/.cache"},
      // Another folder's variable is not ours.
      {UserFolder::Cache, {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/data"}}, "/home/u/.cache"},
      {UserFolder::RoamingConfig, {}, ""},
      {UserFolder::RoamingConfig, {{"HOME", "relative"}}, ""},
  };
  for (const FolderCase& test : cases) {
    // The lookup reads only the row's map, so a variable missing from it is unset (nullopt), which
    // differs from a variable that is present but empty.
    auto folder =
        user_base_folder(test.folder, [&](const char* name) -> std::optional<std::string> {
          auto found = test.environment.find(name);
          if (found == test.environment.end()) return std::nullopt;
          return found->second;
        });
    // An empty expectation means the call must give nothing: one failing row has no HOME at all,
    // the other a relative HOME.
    if (test.expected.empty()) {
      EXPECT_FALSE(folder);
    } else {
      ASSERT_TRUE(folder) << test.expected;
      EXPECT_EQ(folder->string(), test.expected);
    }
  }
}

}  // namespace

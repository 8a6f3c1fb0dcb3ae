#include "shell/acl/permission_name.h"

#include <gtest/gtest.h>

#include <string>

namespace shell {
namespace {

TEST(PermissionNameTest, Grammar) {
  const std::string longest(116, 'a');
  struct Case {
    std::string name;
    bool valid;
  } const cases[] = {
      {"opener:default", true},   {"core:app:allow-version", true},
      {"core:default", true},     {"allow-close", true},  // the application's own manifest
      {"9lives", true},           {longest, true},
      {longest + "a", false},     {"", false},
      {"-allow", false},          {":default", false},
      {"allow-", false},          {"opener:", false},
      {"opener-:default", false}, {"opener:-default", false},
      {"allow_close", false},  // the "_" of a command name never appears in a permission name
      {"allow close", false},     {"caf\xc3\xa9", false},
      {"opener:x:y", false},  // only "core:" names may hold several colons
      {"core:a:b:c", true},       {"shell-plugin-opener", false},
      {"shell-plugin", true},
  };
  for (const Case& c : cases) EXPECT_EQ(is_valid_permission_name(c.name), c.valid) << c.name;
}

TEST(PermissionNameTest, SplitsCoreNamesAtTheirLastColon) {
  struct Case {
    std::string_view name;
    std::optional<std::string_view> key;
    std::string_view rest;
  } const cases[] = {
      {"core:app:default", "core:app", "default"},
      {"core:default", "core", "default"},
      {"core:a:b:c", "core:a:b", "c"},
      {"opener:allow-open-url", "opener", "allow-open-url"},
      {"allow-close", std::nullopt, "allow-close"},
  };
  for (const Case& c : cases) {
    auto split = split_permission_name(c.name);
    ASSERT_TRUE(split) << c.name;
    EXPECT_EQ(split->key, c.key) << c.name;
    EXPECT_EQ(split->name, c.rest) << c.name;
  }
  EXPECT_FALSE(split_permission_name("opener:x:y"));
}

TEST(PermissionNameTest, CommandKeys) {
  EXPECT_EQ(command_key("core:app", "version"), "plugin:app|version");
  EXPECT_EQ(command_key("opener", "open_url"), "plugin:opener|open_url");
  EXPECT_EQ(command_key(std::nullopt, "do_thing"), "do_thing");
}

}  // namespace
}  // namespace shell

#include <gmock/gmock.h>

#include <filesystem>

#include "shell/platform/process.h"

namespace shell {
namespace {

TEST(Process, ArgumentsStartWithTheProgramAndMatchTheExecutable) {
  std::vector<std::string> arguments = process_arguments();
  ASSERT_FALSE(arguments.empty());
  auto executable = executable_path();
  ASSERT_TRUE(executable.has_value()) << executable.error().debug();
  EXPECT_EQ(std::filesystem::path(arguments[0]).stem(), executable->stem());
  auto directory = current_directory();
  ASSERT_TRUE(directory.has_value());
  EXPECT_TRUE(std::filesystem::is_directory(
      std::filesystem::path(std::u8string(directory->begin(), directory->end()))));
}

TEST(Process, Utf16ToUtf8ReplacesUnpairedSurrogates) {
  struct Case {
    std::u16string input;
    std::string output;
  };
  const std::vector<Case> cases = {
      {u"", ""},
      {u"in.pellary.dealer://auth?code=1", "in.pellary.dealer://auth?code=1"},
      {u"\u00e9\u20ac", "\xC3\xA9\xE2\x82\xAC"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {std::u16string{0xD83D}, "\xEF\xBF\xBD"},
      {std::u16string{0xDE00, u'a'},
       "\xEF\xBF\xBD"
       "a"},
      {std::u16string{0xD83D, 0xD83D, 0xDE00}, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8_from_utf16(c.input), c.output);
}

}  // namespace
}  // namespace shell

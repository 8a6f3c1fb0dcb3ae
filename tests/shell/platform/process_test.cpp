/*
 * Checks the process helpers against each other: the first argument and the executable path name
 * the same program, compared by stem so directory and extension don't matter, and the current
 * directory, read as UTF-8 bytes, exists.
 */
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

}  // namespace
}  // namespace shell

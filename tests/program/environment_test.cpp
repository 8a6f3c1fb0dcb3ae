/*
 * Checks that environment_text returns nullopt both for an unset variable and for one whose value
 * isn't valid text. On POSIX, an empty value comes back as an empty string. POSIX and Windows each
 * have their own version of the test.
 */
#include "src/lib/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

#ifndef _WIN32
TEST(Environment, TellsUnsetAndInvalidFromEmpty) {
  const char* name = "PELLARY_ENVIRONMENT_TEST";
  unsetenv(name);
  EXPECT_EQ(app::environment_text(name), std::nullopt);
  setenv(name, "", 1);
  EXPECT_EQ(app::environment_text(name), std::optional<std::string>(""));
  setenv(name, "http://localhost:5173", 1);
  EXPECT_EQ(app::environment_text(name), std::optional<std::string>("http://localhost:5173"));
  // The byte 0xFF never occurs in UTF-8, so this value reads as unset.
  setenv(name, "http://localhost/\xFF", 1);
  EXPECT_EQ(app::environment_text(name), std::nullopt);
  unsetenv(name);
}
#else
TEST(Environment, TellsUnsetAndInvalidFromEmpty) {
  const wchar_t* name = L"PELLARY_ENVIRONMENT_TEST";
  SetEnvironmentVariableW(name, nullptr);
  EXPECT_EQ(app::environment_text("PELLARY_ENVIRONMENT_TEST"), std::nullopt);
  SetEnvironmentVariableW(name, L"http://localhost:5173");
  EXPECT_EQ(app::environment_text("PELLARY_ENVIRONMENT_TEST"),
            std::optional<std::string>("http://localhost:5173"));
  // 0xD800 is a high surrogate with no low surrogate after it, so the wide value can't be
  // converted and reads as unset.
  const wchar_t unpaired[] = {L'h', L'/', static_cast<wchar_t>(0xD800), L'x', 0};
  SetEnvironmentVariableW(name, unpaired);
  EXPECT_EQ(app::environment_text("PELLARY_ENVIRONMENT_TEST"), std::nullopt);
  SetEnvironmentVariableW(name, nullptr);
}
#endif

}  // namespace

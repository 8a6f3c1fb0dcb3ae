#include "src/lib/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

struct Utf8Case {
  std::string bytes;
  bool valid;
};

TEST(Environment, AcceptsOnlyWellFormedUtf8) {
  const std::vector<Utf8Case> cases = {
      {"", true},
      {"https://dealer.example.com/", true},
      {"https://b\xC3\xBC"
       "cher.example/\xE2\x82\xAC/\xF0\x9F\x98\x80",
       true},
      {"\xEF\xBF\xBD", true},      // U+FFFD itself
      {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
      {"\xED\x9F\xBF", true},      // U+D7FF, just below the surrogates
      {"http://x/\xFF", false},    // never a UTF-8 byte
      {"http://x/\xC3", false},    // truncated at the end
      {"\xC3"
       "a",
       false},                      // bad continuation
      {"\xC0\xAF", false},          // overlong "/"
      {"\xE0\x80\xAF", false},      // overlong, three bytes
      {"\xED\xA0\x80", false},      // a surrogate, U+D800
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\x80", false},              // a lone continuation byte
      {"\xF0\x9F\x98", false},      // truncated four-byte form
  };
  for (const Utf8Case& c : cases) {
    EXPECT_EQ(app::is_valid_utf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
  }
}

#ifndef _WIN32
TEST(Environment, TellsUnsetAndInvalidFromEmpty) {
  const char* name = "PELLARY_ENVIRONMENT_TEST";
  unsetenv(name);
  EXPECT_EQ(app::environment_text(name), std::nullopt);
  setenv(name, "", 1);
  EXPECT_EQ(app::environment_text(name), std::optional<std::string>(""));
  setenv(name, "http://localhost:5173", 1);
  EXPECT_EQ(app::environment_text(name), std::optional<std::string>("http://localhost:5173"));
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
  const wchar_t unpaired[] = {L'h', L'/', static_cast<wchar_t>(0xD800), L'x', 0};
  SetEnvironmentVariableW(name, unpaired);
  EXPECT_EQ(app::environment_text("PELLARY_ENVIRONMENT_TEST"), std::nullopt);
  SetEnvironmentVariableW(name, nullptr);
}
#endif

}  // namespace

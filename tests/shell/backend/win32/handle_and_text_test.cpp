#include <gtest/gtest.h>

#include <string>

#include "shell/backend/win32/utf16.h"
#include "shell/backend/win32/win32_handle.h"

namespace shell::win32 {
namespace {

bool is_open(HANDLE handle) {
  DWORD flags = 0;
  return ::GetHandleInformation(handle, &flags) != 0;
}

HANDLE new_event() {
  return ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

TEST(UniqueHandle, ReleasesOnResetDestructionAndMoveAssignment) {
  HANDLE first = new_event();
  HANDLE second = new_event();
  {
    OwnedHandle owner(first);
    OwnedHandle other(second);
    owner = std::move(other);  // lets go of `first`
    EXPECT_FALSE(is_open(first));
    EXPECT_TRUE(is_open(second));
    EXPECT_FALSE(other);
    EXPECT_EQ(owner.get(), second);
  }
  EXPECT_FALSE(is_open(second));

  HANDLE kept = new_event();
  OwnedHandle released(kept);
  EXPECT_EQ(released.release(), kept);
  EXPECT_TRUE(is_open(kept));
  ::CloseHandle(kept);
}

TEST(UniqueHandle, NullAndInvalidHandleValueAreEmpty) {
  EXPECT_FALSE(OwnedHandle());
  EXPECT_FALSE(OwnedHandle(INVALID_HANDLE_VALUE));
  EXPECT_FALSE(OwnedKey());
  OwnedHandle invalid(INVALID_HANDLE_VALUE);
  invalid.reset();  // must not try to close the pseudo value
  EXPECT_FALSE(invalid);
}

struct TextCase {
  std::string utf8;
  std::wstring utf16;
};

TEST(TextConversion, ConvertsBothWays) {
  const TextCase cases[] = {
      {"", L""},
      {"Pellary", L"Pellary"},
      {"\xC3\xA9t\xC3\xA9", L"\u00E9t\u00E9"},
      {"\xE2\x82\xAC 5", L"\u20AC 5"},
      {"\xF0\x9F\x98\x80", L"\xD83D\xDE00"},
      {"C:\\Program Files\\Pellary", L"C:\\Program Files\\Pellary"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_utf16(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(to_utf8(c.utf16), c.utf8) << c.utf8;
  }
}

TEST(TextConversion, UnpairedSurrogatesBecomeReplacementCharacters) {
  const std::string replacement = "\xEF\xBF\xBD";
  EXPECT_EQ(to_utf8(std::wstring(L"a") + wchar_t(0xD800) + L"b"), "a" + replacement + "b");
  EXPECT_EQ(to_utf8(std::wstring(L"a") + wchar_t(0xDC00)), "a" + replacement);
  EXPECT_EQ(to_utf8(std::wstring(1, wchar_t(0xD83D))), replacement);
  // A low surrogate before a high one is two unpaired halves.
  EXPECT_EQ(to_utf8(std::wstring{wchar_t(0xDE00), wchar_t(0xD83D)}), replacement + replacement);
}

TEST(TextConversion, MalformedUtf8BecomesReplacementCharacters) {
  const struct {
    std::string utf8;
    std::wstring utf16;
  } cases[] = {
      {"a\xFF"
       "b",
       L"a\uFFFDb"},
      {"\xC0\xAF", L"\uFFFD\uFFFD"},                      // overlong
      {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
      {"\xE2\x82", L"\uFFFD"},                            // cut short
      {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(to_utf16(c.utf8), c.utf16);
}

}  // namespace
}  // namespace shell::win32

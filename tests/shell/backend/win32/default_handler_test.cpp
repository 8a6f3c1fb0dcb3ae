/*
 * Checks open_with_default_handler on Windows. The test registers a temporary URL scheme whose
 * open command runs a helper program that sits beside the test executable. It then waits for the
 * helper to write the address it received to a temporary file. An address with an unregistered
 * scheme must give an error.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "shell/backend/backend.h"
#include "shell/web/utf.h"
#include "tests/shell/backend/win32/registry_test_support.h"

namespace shell {
namespace {

// Takes the running executable's path from GetModuleFileNameW, resizes to the length it returned,
// cuts after the last backslash and appends name; a longer path is truncated at MAX_PATH.
std::wstring program_next_to_this_test(const wchar_t* name) {
  std::wstring path(MAX_PATH, L'\0');
  path.resize(::GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
  return path.substr(0, path.find_last_of(L'\\') + 1) + name;
}

std::string wait_for_file(const std::filesystem::path& file) {
  // Polls up to 300 times at 50 ms each, about 15 seconds, then reads whatever is there; if the
  // file never appeared the result is empty.
  for (int attempt = 0; attempt < 300 && !std::filesystem::exists(file); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let the writer finish
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The system hands the address to the program registered for its scheme: here a stand-in that
// writes what it got to a file. Registered in HKEY_CLASSES_ROOT, because Wine 8's shell does not
// look in the current user's classes.
TEST(DefaultHandler, HandsTheAddressToTheProgramRegisteredForItsScheme) {
  const std::wstring scheme = win32::test::unique_name(L"pellary-open-test-");
  // ScopedKeyTree deletes any leftover key of that name at once and the whole tree when the test
  // ends.
  win32::test::ScopedKeyTree key(HKEY_CLASSES_ROOT, scheme);
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const std::filesystem::path record = std::filesystem::path(temp) / (scheme + L".txt");
  std::filesystem::remove(record);

  // The program, the record file and %1 are each quoted so paths with spaces survive; the system
  // puts the address in place of %1.
  const std::wstring command = L"\"" + program_next_to_this_test(L"win32_test_tool.exe") +
                               L"\" record \"" + record.wstring() + L"\" \"%1\"";
  // The URL Protocol value marks the key as a URL scheme; the size passed covers only the
  // terminating null character.
  ASSERT_EQ(::RegSetKeyValueW(HKEY_CLASSES_ROOT, key.path().c_str(), L"URL Protocol", REG_SZ, L"",
                              sizeof(wchar_t)),
            ERROR_SUCCESS);
  ASSERT_EQ(::RegSetKeyValueW(HKEY_CLASSES_ROOT, (key.path() + L"\\shell\\open\\command").c_str(),
                              nullptr, REG_SZ, command.c_str(),
                              static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);

  auto backend = make_platform_backend({"in.pellary.dealer.desktop"});
  ASSERT_TRUE(backend);
  // A path and query after the colon check that the whole address reaches the handler unchanged.
  const std::string address = web::utf8_from_wide(scheme) + ":sign-in?code=42";
  auto opened = (*backend)->open_with_default_handler(address);
  ASSERT_TRUE(opened) << opened.error().debug();
  EXPECT_EQ(wait_for_file(record), address);
  std::filesystem::remove(record);
}

TEST(DefaultHandler, AnAddressNobodyHandlesIsAnError) {
  auto backend = make_platform_backend({"in.pellary.dealer.desktop"});
  ASSERT_TRUE(backend);
  EXPECT_FALSE((*backend)->open_with_default_handler("pellary-nobody-handles-this:x"));
}

}  // namespace
}  // namespace shell

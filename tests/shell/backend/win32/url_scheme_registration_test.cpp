/*
 * Checks the per-user URL scheme registration. Each test makes a uniquely named scheme and lets a
 * ScopedKeyTree hold its key under Software\Classes in HKEY_CURRENT_USER. It then calls
 * write_url_scheme_registration and reads the result back through Registration and
 * expect_registration. The expected layout is a default text built from the identifier, an empty
 * "URL Protocol" value, a DefaultIcon of the program path plus ",0", and an open command that
 * quotes both the program and "%1". Further tests cover overwriting, a key name the registry
 * refuses, removal of a leading "\\?\" prefix, a helper process started under both path forms, and
 * stopping at the first refused registry call.
 */
#include "shell/backend/win32/url_scheme_registration.h"

#include <gtest/gtest.h>

#include "shell/web/utf.h"
#include "tests/shell/backend/win32/registry_test_support.h"

namespace shell::win32 {
namespace {

using test::read_text_value;
using test::ScopedKeyTree;

// expect_registration spells this identifier out literally in its default text, so the two must
// change together.
constexpr char identifier[] = "in.pellary.dealer.desktop";

struct Registration {
  std::wstring scheme_key;

  // The subkey is appended to the key path as given, so it is either empty for the scheme key
  // itself or starts with a backslash; the tests pass a null name where they check a key's default
  // value.
  std::optional<std::wstring> value(const wchar_t* subkey, const wchar_t* name) const {
    return read_text_value(HKEY_CURRENT_USER, scheme_key + subkey, name);
  }
};

// Checks all four values for one program; with program C:\a.exe the icon must read C:\a.exe,0 and
// the command "C:\a.exe" "%1".
void expect_registration(const std::wstring& scheme_key, const std::wstring& program) {
  const Registration r{scheme_key};
  EXPECT_EQ(r.value(L"", nullptr), L"URL:in.pellary.dealer.desktop protocol");
  EXPECT_EQ(r.value(L"", L"URL Protocol"), L"");
  EXPECT_EQ(r.value(L"\\DefaultIcon", nullptr), program + L",0");
  EXPECT_EQ(r.value(L"\\shell\\open\\command", nullptr), L"\"" + program + L"\" \"%1\"");
}

TEST(UrlSchemeRegistration, WritesTheFourValues) {
  const std::wstring scheme = test::unique_name(L"pellary-test-");
  ScopedKeyTree key(HKEY_CURRENT_USER, L"Software\\Classes\\" + scheme);
  const std::wstring program = L"C:\\Program Files\\Pellary\\pellary.exe";

  ASSERT_TRUE(write_url_scheme_registration(web::utf8_from_wide(scheme), identifier, program));
  expect_registration(key.path(), program);
}

TEST(UrlSchemeRegistration, OverwritesWhatIsThere) {
  const std::wstring scheme = test::unique_name(L"pellary-test-");
  ScopedKeyTree key(HKEY_CURRENT_USER, L"Software\\Classes\\" + scheme);
  // A first registration with a different identifier and program, so all four values already exist
  // when the second write replaces them.
  ASSERT_TRUE(write_url_scheme_registration(web::utf8_from_wide(scheme), "someone.else",
                                            L"D:\\old\\app.exe"));

  const std::wstring program = L"C:\\Pellary\\pellary.exe";
  ASSERT_TRUE(write_url_scheme_registration(web::utf8_from_wide(scheme), identifier, program));
  expect_registration(key.path(), program);
}

TEST(UrlSchemeRegistration, AKeyNameTheRegistryRefusesIsAnError) {
  const std::string scheme(300, 'p');  // key names stop at 255 characters
  auto written = write_url_scheme_registration(scheme, identifier, L"C:\\pellary.exe");
  ASSERT_FALSE(written);
  // The error's debug text names the failing API, which tells this failure apart from any other.
  EXPECT_NE(written.error().debug().find("RegCreateKeyExW"), std::string::npos);
  // A refused name must leave no key behind, which is why this test needs no ScopedKeyTree.
  EXPECT_FALSE(
      test::key_exists(HKEY_CURRENT_USER, L"Software\\Classes\\" + web::wide_from_utf8(scheme)));
}

TEST(UrlSchemeRegistration, DropsOnlyALeadingExtendedLengthPrefix) {
  const struct {
    std::wstring path;
    std::wstring expected;
  } cases[] = {
      {L"\\\\?\\C:\\Pellary\\pellary.exe", L"C:\\Pellary\\pellary.exe"},
      {L"C:\\Pellary\\pellary.exe", L"C:\\Pellary\\pellary.exe"},
      {L"\\\\server\\share\\pellary.exe", L"\\\\server\\share\\pellary.exe"},
      {L"C:\\a\\\\?\\b.exe", L"C:\\a\\\\?\\b.exe"},
      {L"\\\\?", L"\\\\?"},
  };
  // Only the exact four-character "\\?\" at the start is removed: a UNC path, the same text in the
  // middle, and a bare "\\?" without the final backslash all stay unchanged.
  for (const auto& c : cases) EXPECT_EQ(without_extended_length_prefix(c.path), c.expected);
}

// The helper program next to this test, and a run of it with the given program path.
std::wstring sibling_program(const wchar_t* name) {
  std::wstring path(MAX_PATH, L'\0');
  // GetModuleFileNameW returns the number of characters it copied, so the resize drops the unused
  // tail of the buffer.
  path.resize(::GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
  // Keeps everything up to and including the last backslash and appends name; C:\t\tests.exe with
  // host.exe gives C:\t\host.exe.
  return path.substr(0, path.find_last_of(L'\\') + 1) + name;
}

DWORD run_program(const std::wstring& program, const std::wstring& arguments) {
  // The program is also the quoted first token of the command line, so the child sees its own path
  // as its first argument even when it contains spaces.
  std::wstring command_line = L"\"" + program + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line buffer, which is why a mutable local string is
  // passed.
  if (!::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
    // A failed start comes back with the top bit set, so it can never equal exit code 0;
    // ERROR_FILE_NOT_FOUND (2) becomes 0x80000002.
    return ::GetLastError() | 0x80000000u;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return code;
}

// Wine 8 reports the module path without the "\\?\" even then; on Windows this is the case
// that dropping the prefix is for.
TEST(UrlSchemeRegistration, TheBackendRegistersTheRunningProgramWithoutExtendedPrefix) {
  const std::wstring program = sibling_program(L"scheme_registration_host.exe");
  // Two runs, by the plain path and with the prefix; expect_registration is given the plain path
  // both times, so the prefixed start must register the same text.
  for (const std::wstring& started_as : {program, L"\\\\?\\" + program}) {
    const std::wstring scheme = test::unique_name(L"pellary-test-");
    ScopedKeyTree key(HKEY_CURRENT_USER, L"Software\\Classes\\" + scheme);
    // The helper is passed the scheme and the identifier; any nonzero result, including a failed
    // start, fails this step and prints the path it was started as.
    ASSERT_EQ(run_program(started_as, scheme + L" in.pellary.dealer.desktop"), 0u)
        << web::utf8_from_wide(started_as);
    expect_registration(key.path(), program);
  }
}

// Wine does not enforce access rights on registry keys, so a refused call is made another way:
// below a volatile key the registry refuses to create the lasting subkey "DefaultIcon".
TEST(UrlSchemeRegistration, TheFirstRefusedCallEndsTheRegistration) {
  const std::wstring scheme = test::unique_name(L"pellary-test-");
  ScopedKeyTree key(HKEY_CURRENT_USER, L"Software\\Classes\\" + scheme);
  HKEY created = nullptr;
  // The scheme key is made volatile before the registration, so the write finds it already there.
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, key.path().c_str(), 0, nullptr,
                              REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &created, nullptr),
            ERROR_SUCCESS);
  ::RegCloseKey(created);

  // Expected: the scheme key's own two values are written, then creating DefaultIcon fails.
  auto written =
      write_url_scheme_registration(web::utf8_from_wide(scheme), identifier, L"C:\\pellary.exe");
  ASSERT_FALSE(written);
  EXPECT_NE(written.error().debug().find("RegCreateKeyExW"), std::string::npos);
  const Registration r{key.path()};
  EXPECT_EQ(r.value(L"", nullptr), L"URL:in.pellary.dealer.desktop protocol");
  EXPECT_EQ(r.value(L"", L"URL Protocol"), L"");
  // Neither DefaultIcon nor shell exists, so the write stopped at the refused call instead of
  // skipping it and going on.
  EXPECT_FALSE(test::key_exists(HKEY_CURRENT_USER, key.path() + L"\\DefaultIcon"));
  EXPECT_FALSE(test::key_exists(HKEY_CURRENT_USER, key.path() + L"\\shell"));
}

}  // namespace
}  // namespace shell::win32

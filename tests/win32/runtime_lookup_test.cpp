/*
 * Checks the web view runtime lookup. names_installed_runtime judges a version string alone.
 * find_webview_runtime reads the "pv" value under each given registry key in order.
 * documented_runtime_version_keys lists the machine key before the user key. The registry test
 * works under a uniquely named tree in HKEY_CURRENT_USER.
 */
#include <gtest/gtest.h>

#include "shell/backend/win32/utf16.h"
#include "shell/backend/win32/webview_runtime.h"
#include "tests/win32/registry_test_support.h"

namespace shell::win32 {
namespace {

TEST(WebviewRuntime, EmptyAndAllZeroVersionsMeanNoRuntime) {
  const struct {
    const wchar_t* version;
    bool installed;
  } cases[] = {
      {L"", false},       {L"0.0.0.0", false}, {L"120.0.2210.91", true}, {L"145.0.3800.47", true},
      {L"0.0.0.1", true},
  };
  // to_utf8 puts the failing version into the failure message.
  for (const auto& c : cases)
    EXPECT_EQ(names_installed_runtime(c.version), c.installed) << to_utf8(c.version);
}

TEST(WebviewRuntime, LooksInEachKeyInOrder) {
  test::ScopedKeyTree root(HKEY_CURRENT_USER,
                           L"Software\\PellaryTests\\" + test::unique_name(L"runtime-"));
  const std::wstring machine = root.path() + L"\\machine";
  const std::wstring user = root.path() + L"\\user";
  // Both keys sit under HKEY_CURRENT_USER, so the test writes only for the current user; the
  // vector's order is the lookup order.
  const std::vector<RuntimeVersionKey> keys{{HKEY_CURRENT_USER, machine},
                                            {HKEY_CURRENT_USER, user}};
  const auto set_version = [](const std::wstring& key, const wchar_t* version) {
    // The byte count includes the terminating null: "131.0.2903.70" has 13 characters, so 14 wide
    // characters, 28 bytes.
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"pv", REG_SZ, version,
                                static_cast<DWORD>((wcslen(version) + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  };

  EXPECT_EQ(find_webview_runtime(keys), std::nullopt);  // neither key exists
  set_version(machine, L"0.0.0.0");
  set_version(user, L"");
  // When both keys hold values that mean no runtime, no version is returned.
  EXPECT_EQ(find_webview_runtime(keys), std::nullopt);
  set_version(user, L"131.0.2903.70");
  EXPECT_EQ(find_webview_runtime(keys), L"131.0.2903.70");
  set_version(machine, L"145.0.3800.47");
  // Once the first key holds a real version, it wins over the second.
  EXPECT_EQ(find_webview_runtime(keys), L"145.0.3800.47");
}

TEST(WebviewRuntime, TheDocumentedKeysAreTheClientKeysOfTheRuntime) {
  const auto keys = documented_runtime_version_keys();
  ASSERT_EQ(keys.size(), 2u);
  // The machine key comes first, so it is preferred when both keys name a runtime.
  EXPECT_EQ(keys[0].root, HKEY_LOCAL_MACHINE);
  EXPECT_EQ(keys[0].path,
            L"SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-"
            L"00C3A9A7E4C5}");
  EXPECT_EQ(keys[1].root, HKEY_CURRENT_USER);
  EXPECT_EQ(keys[1].path,
            L"Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}");
}

}  // namespace
}  // namespace shell::win32

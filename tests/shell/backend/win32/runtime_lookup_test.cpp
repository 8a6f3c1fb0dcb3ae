/*
 * Checks how the web view runtime is found on Windows. names_installed_runtime and
 * parse_runtime_version judge a version string. find_webview_runtime returns the version from the
 * first key in its list that names an installed runtime. locate_webview_runtime also needs a
 * recent enough version, a folder and a client DLL, and load_runtime_client must reject DLLs that
 * are not a runtime. Registry keys are made under a per-process name in HKEY_CURRENT_USER and
 * removed by ScopedKeyTree, and files go in the temp folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell/backend/win32/webview_runtime.h"
#include "shell/backend/win32/webview_window.h"
#include "shell/web/utf.h"
#include "tests/shell/backend/win32/registry_test_support.h"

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
  for (const auto& c : cases)
    EXPECT_EQ(names_installed_runtime(c.version), c.installed) << web::utf8_from_wide(c.version);
}

TEST(WebviewRuntime, LooksInEachKeyInOrder) {
  test::ScopedKeyTree root(HKEY_CURRENT_USER,
                           L"Software\\PellaryTests\\" + test::unique_name(L"runtime-"));
  const std::wstring machine = root.path() + L"\\machine";
  const std::wstring user = root.path() + L"\\user";
  // Both keys sit under HKEY_CURRENT_USER so the test can write them; the first takes the
  // machine-wide place in the order, and the folder parts are left empty.
  const std::vector<RuntimeVersionKey> keys{{HKEY_CURRENT_USER, machine, {}},
                                            {HKEY_CURRENT_USER, user, {}}};
  const auto set_version = [](const std::wstring& key, const wchar_t* version) {
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"pv", REG_SZ, version,
                                static_cast<DWORD>((wcslen(version) + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  };

  EXPECT_EQ(find_webview_runtime(keys), std::nullopt);  // neither key exists
  set_version(machine, L"0.0.0.0");
  set_version(user, L"");
  // Neither value names an installed runtime, so the search passes both keys.
  EXPECT_EQ(find_webview_runtime(keys), std::nullopt);
  set_version(user, L"131.0.2903.70");
  // Only the second key qualifies, so its version is returned.
  EXPECT_EQ(find_webview_runtime(keys), L"131.0.2903.70");
  set_version(machine, L"145.0.3800.47");
  // Once the first key qualifies, its version is the one returned.
  EXPECT_EQ(find_webview_runtime(keys), L"145.0.3800.47");
}

TEST(WebviewRuntime, TheDocumentedKeysAreTheClientKeysOfTheRuntime) {
  // Machine-wide first, then the current user's; each entry pairs the key holding the version with
  // the key holding the folder value and a usual install folder.
  const auto keys = documented_runtime_version_keys();
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].root, HKEY_LOCAL_MACHINE);
  EXPECT_EQ(keys[0].path,
            L"SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-"
            L"00C3A9A7E4C5}");
  EXPECT_EQ(keys[0].folder_path,
            L"SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-"
            L"8BDF-00C3A9A7E4C5}");
  EXPECT_EQ(keys[1].root, HKEY_CURRENT_USER);
  EXPECT_EQ(keys[1].path,
            L"Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}");
  EXPECT_EQ(keys[1].folder_path,
            L"Software\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-"
            L"00C3A9A7E4C5}");
  // Without the folder value, the installer's usual places: machine-wide, then the user's.
  for (const auto& key : keys)
    EXPECT_TRUE(key.usual_folder.ends_with(L"\\Microsoft\\EdgeWebView\\Application"))
        << web::utf8_from_wide(key.usual_folder);
  EXPECT_NE(keys[0].usual_folder, keys[1].usual_folder);
}

TEST(WebviewRuntime, VersionsAreFourNumbersComparedNumerically) {
  const struct {
    const wchar_t* text;
    std::optional<RuntimeVersion> version;
  } cases[] = {
      {L"120.0.2210.91", RuntimeVersion{120, 0, 2210, 91}},
      {L"121.0.2277.4 dev", RuntimeVersion{121, 0, 2277, 4}},  // a channel name is ignored
      {L"0.0.0.0", RuntimeVersion{0, 0, 0, 0}},
      {L"", std::nullopt},
      {L"120.0.2210", std::nullopt},
      {L"120.0.2210.91.1", std::nullopt},
      {L"120..2210.91", std::nullopt},
      {L"120.0.2210.", std::nullopt},
      {L"v120.0.2210.91", std::nullopt},
      {L"-1.0.0.0", std::nullopt},
      {L"1234567890.0.0.0", std::nullopt},
  };
  // Exactly four dot-separated decimal numbers; text after a space is ignored, while a leading
  // letter or sign, an empty part, a fifth part or a part as large as 1234567890 fails.
  for (const auto& c : cases)
    EXPECT_EQ(parse_runtime_version(c.text), c.version) << web::utf8_from_wide(c.text);

  const auto older = [](const wchar_t* a, const wchar_t* b) {
    return *parse_runtime_version(a) < *parse_runtime_version(b);
  };
  EXPECT_TRUE(older(L"99.0.0.0", L"100.0.0.0"));
  EXPECT_TRUE(older(L"86.0.615.99", L"86.0.616.0"));
  EXPECT_FALSE(older(L"86.0.616.0", L"86.0.616.0"));
  // Since equal is not older, the minimum itself is usable, as the oldest-usable case below
  // checks.
  EXPECT_EQ(minimum_runtime_version, (RuntimeVersion{86, 0, 616, 0}));
}

TEST(WebviewRuntime, TheClientDllLiesBelowTheVersionFolder) {
  const struct {
    const wchar_t* folder;
    const wchar_t* dll;
  } cases[] = {
      {L"C:\\rt\\120.0.2210.91",
       L"C:\\rt\\120.0.2210.91\\EBWebView\\x64\\EmbeddedBrowserWebView.dll"},
      {L"C:\\rt\\120.0.2210.91\\",
       L"C:\\rt\\120.0.2210.91\\EBWebView\\x64\\EmbeddedBrowserWebView.dll"},
  };
  // A trailing backslash on the folder gives the same path, with no doubled separator.
  for (const auto& c : cases) EXPECT_EQ(runtime_client_dll(c.folder), c.dll);
}

// One runtime installation in the registry and on disk, per case.
struct RuntimeInstall {
  // Shown by SCOPED_TRACE, so a failure names its case.
  const char* name;
  const wchar_t* version;  // null: no "pv" value
  bool folder_value;       // the "EBWebView" value names the folder
  bool client_dll;         // the client DLL exists there
  // Whether locate_webview_runtime must return a runtime for this case.
  bool usable;
  bool usual_folder = false;  // the folder is the version's folder in the usual place
};

TEST(WebviewRuntime, OnlyACompleteRecentInstallationIsUsable) {
  // Each case differs from the complete one in one respect. Without a folder value the version
  // from pv is looked for as a subfolder of the usual folder, and only 120.0.2210.91 exists on
  // disk, so the 131.0.2903.70 case finds nothing.
  const RuntimeInstall cases[] = {
      {"complete", L"120.0.2210.91", true, true, true},
      {"oldest usable", L"86.0.616.0", true, true, true},
      {"too old", L"86.0.615.0", true, true, false},
      {"uninstalled", L"0.0.0.0", true, true, false},
      {"no version", nullptr, true, true, false},
      {"garbled version", L"latest", true, true, false},
      {"no folder value", L"120.0.2210.91", false, true, false},
      {"no folder value, in the usual place", L"120.0.2210.91", false, true, true, true},
      {"in the usual place under another version", L"131.0.2903.70", false, true, false, true},
      {"no client DLL", L"120.0.2210.91", true, false, false},
  };
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScopedKeyTree root(HKEY_CURRENT_USER,
                             L"Software\\PellaryTests\\" + test::unique_name(L"install-"));
    // Each case gets a fresh temp folder as its usual install place; the installation itself is
    // always its 120.0.2210.91 subfolder, whatever version the registry names.
    const std::filesystem::path usual =
        std::filesystem::path(temp) / test::unique_name(L"pellary-runtime-");
    const std::filesystem::path folder = usual / "120.0.2210.91";
    std::filesystem::create_directories(folder / "EBWebView" / "x64");
    // A two-byte file counts as the client DLL here, so locate_webview_runtime checks that the
    // file exists and does not load it.
    if (c.client_dll)
      std::ofstream(folder / "EBWebView" / "x64" / "EmbeddedBrowserWebView.dll") << "MZ";
    const std::wstring clients = root.path() + L"\\Clients";
    const std::wstring state = root.path() + L"\\ClientState";
    const auto set = [](const std::wstring& key, const wchar_t* name, const std::wstring& value) {
      ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name, REG_SZ, value.c_str(),
                                  static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
                ERROR_SUCCESS);
    };
    if (c.version != nullptr) set(clients, L"pv", c.version);
    if (c.folder_value) set(state, L"EBWebView", folder.wstring());

    // A single key; with an empty usual folder there is no fallback when the folder value is
    // missing.
    const std::vector<RuntimeVersionKey> keys{
        {HKEY_CURRENT_USER, clients, state, c.usual_folder ? usual.wstring() : L""}};
    const auto found = locate_webview_runtime(keys);
    EXPECT_EQ(found.has_value(), c.usable);
    if (found) {
      // The client DLL must be the same path whether the folder came from the registry or from the
      // usual place.
      EXPECT_EQ(found->version, c.version);
      EXPECT_EQ(std::filesystem::path(found->client_dll),
                std::filesystem::path(runtime_client_dll(folder.wstring())));
    }
    // The files are removed here; the registry keys go when root leaves scope at the end of the
    // iteration.
    std::filesystem::remove_all(usual);
  }
}

TEST(WebviewRuntime, ALaterKeyServesWhenAnEarlierOneIsUnusable) {
  test::ScopedKeyTree root(HKEY_CURRENT_USER,
                           L"Software\\PellaryTests\\" + test::unique_name(L"order-"));
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const std::filesystem::path folder =
      std::filesystem::path(temp) / test::unique_name(L"pellary-runtime-");
  std::filesystem::create_directories(folder / "EBWebView" / "x64");
  std::ofstream(folder / "EBWebView" / "x64" / "EmbeddedBrowserWebView.dll") << "MZ";
  const std::wstring folder_text = folder.wstring();
  const auto set = [](const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    ::RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name, REG_SZ, value.c_str(),
                      static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  };
  // The first (machine-wide) place names a runtime without its client DLL.
  set(root.path() + L"\\machine", L"pv", L"131.0.2903.70");
  set(root.path() + L"\\machine-state", L"EBWebView", folder_text + L"\\missing");
  set(root.path() + L"\\user", L"pv", L"120.0.2210.91");
  set(root.path() + L"\\user-state", L"EBWebView", folder_text);
  // The first key's folder value names a subfolder that does not exist, so although its version is
  // newer, the second key's 120.0.2210.91 is returned.
  const std::vector<RuntimeVersionKey> keys{
      {HKEY_CURRENT_USER, root.path() + L"\\machine", root.path() + L"\\machine-state"},
      {HKEY_CURRENT_USER, root.path() + L"\\user", root.path() + L"\\user-state"}};
  const auto found = locate_webview_runtime(keys);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->version, L"120.0.2210.91");
  std::filesystem::remove_all(folder);
}

// Loading must fail both for a file that only begins like an executable and for a system DLL that
// loads but lacks the runtime's entry point.
TEST(WebviewRuntime, AClientDllThatDoesNotLoadOrLacksTheEntryPointIsNoRuntime) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const std::filesystem::path not_a_dll =
      std::filesystem::path(temp) / (test::unique_name(L"pellary-fake-") + L".dll");
  std::ofstream(not_a_dll) << "MZ but nothing more";
  EXPECT_FALSE(load_runtime_client(not_a_dll.wstring()));
  std::filesystem::remove(not_a_dll);

  wchar_t system[MAX_PATH];
  ::GetSystemDirectoryW(system, MAX_PATH);
  EXPECT_FALSE(load_runtime_client(std::wstring(system) + L"\\version.dll"));
}

}  // namespace
}  // namespace shell::win32

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<char> version_block_of_this_program() {
  wchar_t path[MAX_PATH];
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(path, &ignored);
  std::vector<char> block(size);
  // Both a zero size and a failed read give an empty vector, so callers only test empty().
  if (size == 0 || !::GetFileVersionInfoW(path, 0, size, block.data())) block.clear();
  return block;
}

TEST(VersionBlock, FixedPartNamesVersionOneApplicationForWindowsNt) {
  auto block = version_block_of_this_program();
  ASSERT_FALSE(block.empty());
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  // The MS half holds major in its high word and minor in its low word, so 0x00010000 with a zero
  // LS half is 1.0.0.0.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  WORD* translation = nullptr;
  ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
  // A translation entry is two WORDs, so 4 bytes means exactly one entry.
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(translation[0], 0);     // language neutral
  EXPECT_EQ(translation[1], 1200);  // UTF-16
}

TEST(VersionBlock, TextsAreInTheLanguageNeutralUtf16Table) {
  auto block = version_block_of_this_program();
  ASSERT_FALSE(block.empty());
  const struct {
    const wchar_t* name;
    const wchar_t* value;
  } cases[] = {
      {L"CompanyName", L"Pellary"}, {L"FileDescription", L"Pellary"}, {L"ProductName", L"Pellary"},
      {L"FileVersion", L"1.0.0"},   {L"ProductVersion", L"1.0.0"},
  };
  for (const auto& c : cases) {
    // The table name is the language and the code page in hex, 0000 and 04b0, and 0x4b0 is 1200.
    const std::wstring query = std::wstring(L"\\StringFileInfo\\000004b0\\") + c.name;
    wchar_t* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(
        ::VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length))
        << query.size();
    EXPECT_STREQ(value, c.value);
  }
}

TEST(ApplicationManifest, SelectsCommonControlsSixAndPerMonitorDpiAwareness) {
  HMODULE program = ::GetModuleHandleW(nullptr);
  HRSRC found = ::FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(found, nullptr);
  const std::string manifest(
      static_cast<const char*>(::LockResource(::LoadResource(program, found))),
      ::SizeofResource(program, found));
  EXPECT_NE(manifest.find(R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")"),
            std::string::npos);
  EXPECT_NE(manifest.find(">PerMonitorV2"), std::string::npos);
}

}  // namespace

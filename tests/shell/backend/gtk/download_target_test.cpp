// Download names: one plain file name in the folder, never an existing file.
#include "shell/backend/gtk/download_target.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

using shell::gtk::reserve_download_file;
using shell::gtk::safe_download_name;

// The expected names keep only the last path component for both slash kinds, trim leading dots and
// outer spaces, drop control characters, cap the length at 200 bytes, and fall back to "download"
// when nothing is left. In the last case 199 + 2 = 201 bytes exceed the cap, so the two-byte
// letter is dropped whole rather than split.
TEST(DownloadTargetTest, NamesArePlainFileNames) {
  const std::pair<std::string, std::string> cases[] = {
      {"report.csv", "report.csv"},
      {"../../.bashrc", "bashrc"},
      {"..\\..\\evil.exe", "evil.exe"},
      {"/etc/passwd", "passwd"},
      {" . .hidden ", "hidden"},
      {"a\nb\x7f"
       "c.txt",
       "abc.txt"},
      {"..", "download"},
      {"", "download"},
      {"dir/", "download"},
      {std::string(300, 'x'), std::string(200, 'x')},
      // Cut at a character boundary: 199 bytes, then a two-byte letter that does not fit.
      {std::string(199, 'x') + "\xc3\xa9", std::string(199, 'x')},
  };
  for (const auto& [suggested, expected] : cases)
    EXPECT_EQ(safe_download_name(suggested), expected) << suggested;
}

TEST(DownloadTargetTest, ReservesANewFileAndNeverTouchesAnExistingOne) {
  // The process id in the folder name keeps test processes running in parallel out of each other's
  // folders.
  const auto folder =
      std::filesystem::temp_directory_path() / ("download-target-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "report.csv") << "precious";
  // A dangling symlink on "report (1).csv" must still count as taken, which is why the first
  // reservation is expected to be "(2)".
  std::filesystem::create_symlink(folder / "elsewhere", folder / "report (1).csv");

  auto first = reserve_download_file(folder, "report.csv");
  ASSERT_TRUE(first) << first.error().debug();
  EXPECT_EQ(first->filename(), "report (2).csv");
  EXPECT_TRUE(std::filesystem::is_regular_file(*first));
  EXPECT_EQ(std::filesystem::file_size(*first), 0u);
  // The first reservation left a real file behind, so the next free number is (3).
  auto second = reserve_download_file(folder, "report.csv");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->filename(), "report (3).csv");

  std::string kept;
  std::getline(std::ifstream(folder / "report.csv"), kept);
  EXPECT_EQ(kept, "precious");
  EXPECT_FALSE(std::filesystem::exists(folder / "elsewhere"));
  EXPECT_FALSE(reserve_download_file(folder / "missing", "x.bin"));
  std::filesystem::remove_all(folder);
}

}  // namespace

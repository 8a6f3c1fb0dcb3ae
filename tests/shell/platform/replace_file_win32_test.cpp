// Replacing the file while another program holds it open, as a virus scanner or a backup tool
// may do for a moment.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "shell/platform/replace_file.h"
#include "shell/plugins/window_state/state_file_reader.h"
#include "tests/shell/plugins/window_state/temp_folder.h"

namespace shell::window_state {
namespace {

// Opens the file for reading and shares only reading, so while this handle lives Windows refuses
// any other open that asks to write or delete it. The caller must close the returned handle.
HANDLE hold_without_sharing(const std::filesystem::path& path) {
  return ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Counts every entry, so a temporary left behind by a failed or retried replace makes this false.
bool only_the_file_in(const std::filesystem::path& folder) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    (void)entry;
    ++count;
  }
  return count == 1;
}

TEST(ReplacingAHeldFile, FailsWhileHeldAndKeepsTheOldText) {
  testing::TempFolder temp;
  const auto path = temp.path() / ".window-state.json";
  ASSERT_TRUE(replace_file(path, "old").has_value());
  HANDLE held = hold_without_sharing(path);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // The failure must leave the old text readable and no temporary beside it, as the two checks
  // after the close show.
  EXPECT_FALSE(replace_file(path, "new").has_value());
  ::CloseHandle(held);
  EXPECT_EQ(read_file_text(path).value_or("?"), "old");
  EXPECT_TRUE(only_the_file_in(temp.path()));
}

TEST(ReplacingAHeldFile, SucceedsWhenTheHolderLetsGoSoon) {
  testing::TempFolder temp;
  const auto path = temp.path() / ".window-state.json";
  ASSERT_TRUE(replace_file(path, "old").has_value());
  HANDLE held = hold_without_sharing(path);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // Let go once the new text is on disk beside the file, while the replace is being retried.
  std::thread holder([&] {
    // Polls for up to 2000 one-millisecond rounds for any entry whose name differs from the
    // target, then waits 60 ms more before closing.
    for (int i = 0; i < 2000; ++i) {
      bool temporary_seen = false;
      for (const auto& entry : std::filesystem::directory_iterator(temp.path()))
        temporary_seen = temporary_seen || entry.path().filename() != ".window-state.json";
      if (temporary_seen) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    ::CloseHandle(held);
  });
  auto replaced = replace_file(path, "new");
  // Joined before any check, since the lambda captures held and temp by reference.
  holder.join();
  // Passes only if replace_file keeps trying until the holder closes; display() names the error
  // when it does not.
  ASSERT_TRUE(replaced.has_value()) << replaced.error().display();
  EXPECT_EQ(read_file_text(path).value_or("?"), "new");
  EXPECT_TRUE(only_the_file_in(temp.path()));
}

}  // namespace
}  // namespace shell::window_state

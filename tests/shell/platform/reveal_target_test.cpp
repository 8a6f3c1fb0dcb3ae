// Which item and folder a reveal shows for the paths a page may send.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "shell/platform/reveal_target.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

class RevealTargetTest : public ::testing::Test {
 protected:
  // Each fixture gets a fresh folder named from the steady clock's tick count, holding an empty
  // docs/sub and a one-byte docs/report.pdf for the cases to resolve against.
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("pellary-reveal-" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(root_ / "docs" / "sub");
    std::ofstream(root_ / "docs" / "report.pdf") << "x";
  }
  // Removal errors are ignored so a failed cleanup cannot fail a test that passed.
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  fs::path root_;
};

TEST_F(RevealTargetTest, NamesTheItemAndTheFolderThatHoldsIt) {
  const fs::path docs = root_ / "docs";
  const fs::path report = docs / "report.pdf";
  struct Case {
    fs::path given;
    std::optional<RevealTarget> expected;  // nothing: an error
  };
  // Trailing "." parts and a trailing separator are dropped, ".." is applied by name even past a
  // folder that does not exist, the root is its own folder, and a missing item or an empty path
  // fails.
  const std::vector<Case> cases = {
      {report, RevealTarget{report, docs}},
      // The folder of "report.pdf/." is docs, not the file: the file must never be opened.
      {report / ".", RevealTarget{report, docs}},
      {report.string() + "/", RevealTarget{report, docs}},
      {docs / "sub" / ".." / "report.pdf", RevealTarget{report, docs}},
      {docs / "." / "." / "report.pdf" / "." / ".", RevealTarget{report, docs}},
      {docs / "sub" / "", RevealTarget{docs / "sub", docs}},
      {docs / "sub" / "..", RevealTarget{docs, root_}},
      {root_.root_path(), RevealTarget{root_.root_path(), root_.root_path()}},
      {docs / "absent.pdf", std::nullopt},
      {docs / "absent" / "..", RevealTarget{docs, root_}},  // by name, like the path reads
      {docs / "absent" / "report.pdf", std::nullopt},
      {"", std::nullopt},
  };
  // A null expectation checks only that the call fails; otherwise both fields are compared, and
  // the ASSERT stops the loop at the first unexpected error.
  for (const Case& c : cases) {
    auto target = reveal_target(c.given);
    if (!c.expected) {
      EXPECT_FALSE(target.has_value()) << c.given;
      continue;
    }
    ASSERT_TRUE(target.has_value()) << c.given << ": " << target.error().display();
    EXPECT_EQ(target->item, c.expected->item) << c.given;
    EXPECT_EQ(target->folder, c.expected->folder) << c.given;
  }
}

TEST_F(RevealTargetTest, ARelativePathIsTakenFromTheCurrentFolder) {
  const fs::path before = fs::current_path();
  fs::current_path(root_ / "docs" / "sub");
  auto target = reveal_target("../report.pdf/.");
  // "." names the current folder itself, here docs/sub.
  auto here = reveal_target(".");
  // Restored before the ASSERTs, which could return early and leave the process inside root_ while
  // TearDown deletes it.
  fs::current_path(before);
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(target->item, root_ / "docs" / "report.pdf");
  EXPECT_EQ(target->folder, root_ / "docs");
  ASSERT_TRUE(here.has_value());
  EXPECT_EQ(here->item, root_ / "docs" / "sub");
}

#ifndef _WIN32
// The link points at nothing that exists, yet the reveal succeeds and names the link in docs, so
// the link is not followed.
TEST_F(RevealTargetTest, ALinkIsShownInItsOwnFolderWhereverItPoints) {
  fs::create_symlink("/etc/hostname-that-is-not-there", root_ / "docs" / "dangling");
  auto target = reveal_target(root_ / "docs" / "dangling" / ".");
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(target->item, root_ / "docs" / "dangling");
  EXPECT_EQ(target->folder, root_ / "docs");
}
#endif

}  // namespace
}  // namespace shell

#include "shell/backend/gtk/page_extension.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <fstream>
#include <string>

namespace {

// A folder counts only when the module is a regular file in it: WebKit would load whatever the
// folder holds, and a folder without the module leaves pages on the script message handler.
TEST(PageExtensionTest, AChosenFolderCountsOnlyWhenItHoldsTheModule) {
  const auto root = std::filesystem::temp_directory_path() /
                    ("pellary-page-extension-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "with");
  std::ofstream(root / "with" / "libpellary_page_channel.so") << "module";
  std::filesystem::create_directories(root / "empty");
  std::filesystem::create_directories(root / "named" / "libpellary_page_channel.so");
  std::filesystem::create_directories(root / "other-module");
  std::ofstream(root / "other-module" / "libsomething.so") << "module";

  const struct {
    std::string folder;
    bool found;
  } cases[] = {
      {"with", true},          {"empty", false},
      {"named", false},  // a folder by the module's name is no module
      {"other-module", false}, {"missing", false},
  };
  for (const auto& test : cases) {
    auto folder = shell::gtk::page_extension_folder(root / test.folder);
    EXPECT_EQ(folder.has_value(), test.found) << test.folder;
    if (folder) {
      EXPECT_EQ(*folder, root / test.folder);
    }
  }
  std::filesystem::remove_all(root);
}

}  // namespace

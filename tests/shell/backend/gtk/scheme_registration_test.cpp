// Scheme registration files: the desktop entry's Exec survives any program path, and the user's
// mimeapps.list keeps every line but ours.
#include "shell/backend/gtk/scheme_registration.h"

#include <gio/gdesktopappinfo.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

using shell::gtk::desktop_exec_argument;
using shell::gtk::mimeapps_with_default;
using shell::gtk::register_scheme_handler;

// Reads the whole file into a string; a file that cannot be opened gives an empty string rather
// than an error, so the comparison that follows fails instead.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// What a desktop environment runs: the key file's string value, field codes expanded, then split
// by the quoting rules.
std::vector<std::string> exec_as_launched(const std::string& entry, const std::string& link) {
  GKeyFile* keys = g_key_file_new();
  // A failed load is only recorded. The function goes on with a null Exec, which the loop's null
  // check turns into an empty command.
  EXPECT_TRUE(
      g_key_file_load_from_data(keys, entry.data(), entry.size(), G_KEY_FILE_NONE, nullptr));
  gchar* exec = g_key_file_get_string(keys, "Desktop Entry", "Exec", nullptr);
  g_key_file_free(keys);
  std::string expanded;
  // Only the two field codes the entry can hold are expanded: "%%" becomes one percent sign and
  // "%u" becomes the link. For example, a path holding "100%u" must be written as "100%%u" in
  // Exec, and it comes back here as the literal "100%u", not the link.
  for (const char* c = exec; c && *c; ++c) {
    if (*c == '%' && c[1] == '%') {
      expanded += '%';
      ++c;
    } else if (*c == '%' && c[1] == 'u') {
      // The link is wrapped in single quotes so its "?" and "=" stay in one argument. This works
      // because none of the test links holds a single quote.
      expanded += "'" + link + "'";
      ++c;
    } else {
      expanded += *c;
    }
  }
  g_free(exec);
  gchar** argv = nullptr;
  // Applies the shell quoting rules without running a shell. On failure argv stays null, the
  // result is empty, and the expanded line is printed.
  EXPECT_TRUE(g_shell_parse_argv(expanded.c_str(), nullptr, &argv, nullptr)) << expanded;
  std::vector<std::string> arguments;
  for (gchar** a = argv; a && *a; ++a) arguments.emplace_back(*a);
  g_strfreev(argv);
  return arguments;
}

TEST(SchemeRegistrationTest, ExecRunsTheProgramWhateverItsPath) {
  // Each path carries something the Exec quoting must survive: spaces, both quote kinds, a
  // backslash, "$HOME", backticks, a literal "%u" and a tab.
  for (const std::string program :
       {"/opt/pellary/pellary", "/home/a b/Pellary App/pellary", "/tmp/it's \"quoted\"/p",
        "/tmp/back\\slash/$HOME/`id`/100%u/p", "/tmp/tab\there/p"}) {
    const std::string entry = shell::gtk::scheme_desktop_entry(program, "in.pellary.dealer", "id");
    // The launch must yield exactly two arguments, the unchanged program and the link. On failure
    // the quoted form of the program is printed.
    EXPECT_EQ(exec_as_launched(entry, "in.pellary.dealer://open?x=1"),
              (std::vector<std::string>{program, "in.pellary.dealer://open?x=1"}))
        << desktop_exec_argument(program);
  }
}

// One mimeapps.list rewrite: a label printed on failure, the input text, and the exact expected
// output.
struct MimeappsCase {
  const char* name;
  std::string before;
  std::string after;
};

TEST(SchemeRegistrationTest, MimeappsListKeepsEveryOtherLine) {
  // The single line every case must end up with, written without spaces around "=".
  const std::string ours = "x-scheme-handler/app=app-app.desktop";
  // The expected outputs set the rules. A missing section is appended after a blank line. A new
  // key goes after the section's last line, before the blank line that ends it. The first old
  // value is replaced where it stands, even with spaces around "=", and later repeats in that
  // section are removed. The same key in other sections is kept. "apps" is not treated as "app". A
  // missing final line break is added.
  const MimeappsCase cases[] = {
      {"empty file", "", "[Default Applications]\n" + ours + "\n"},
      {"section missing", "[Added Associations]\ntext/plain=editor.desktop;\n",
       "[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\n" + ours +
           "\n"},
      {"key added after the section's last line",
       "[Default Applications]\ntext/html=browser.desktop\n\n[Removed Associations]\nx=y\n",
       "[Default Applications]\ntext/html=browser.desktop\n" + ours +
           "\n\n[Removed Associations]\nx=y\n"},
      {"old value replaced in place, repeats dropped, comments and other sections kept",
       "# mine\n[Default Applications]\nx-scheme-handler/app = old.desktop\ntext/html=b.desktop\n"
       "x-scheme-handler/app=older.desktop\n[Added Associations]\n"
       "x-scheme-handler/app=other.desktop;\n",
       "# mine\n[Default Applications]\n" + ours +
           "\ntext/html=b.desktop\n[Added Associations]\nx-scheme-handler/app=other.desktop;\n"},
      {"similar keys untouched", "[Default Applications]\nx-scheme-handler/apps=a.desktop\n",
       "[Default Applications]\nx-scheme-handler/apps=a.desktop\n" + ours + "\n"},
      {"no final line break", "[Default Applications]\ntext/html=b.desktop",
       "[Default Applications]\ntext/html=b.desktop\n" + ours + "\n"},
  };
  for (const MimeappsCase& test : cases) {
    EXPECT_EQ(mimeapps_with_default(test.before, "x-scheme-handler/app", "app-app.desktop"),
              test.after)
        << test.name;
  }
}

// Gives each test a fresh folder from mkdtemp and removes it with everything in it afterwards.
class SchemeFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the X's in place, so the pattern must be a writable array, not a string
    // literal.
    char pattern[] = "/tmp/scheme-files-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  // An executable file at `name` below the test's folder; GLib reads only entries whose program
  // exists.
  std::filesystem::path program(const std::string& name) const {
    const std::filesystem::path path = root_ / "bin" / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\n";
    // owner_all sets mode 0700, which makes the script executable.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }
  std::filesystem::path root_;
};

TEST_F(SchemeFilesTest, WritesTheEntryAndPointsTheSchemeAtIt) {
  std::filesystem::create_directories(root_ / "config");
  // A list that already holds another default must keep it.
  std::ofstream(root_ / "config" / "mimeapps.list")
      << "[Default Applications]\ntext/html=firefox.desktop\n";
  const std::filesystem::path pellary = program("pellary");
  std::vector<ino_t> list_files;
  for (int start = 0; start < 2; ++start) {  // every start repairs the same files
    // The entry file name is the id, a dash, the scheme, then ".desktop". Here that gives
    // "in.pellary.dealer.desktop-in.pellary.dealer.desktop".
    ASSERT_TRUE(register_scheme_handler(root_ / "data", root_ / "config", pellary,
                                        "in.pellary.dealer", "in.pellary.dealer.desktop"));
    // A replacement through rename gives the list a new inode, so equal inodes on both runs show
    // the second run did not rewrite it.
    struct stat list {};
    ASSERT_EQ(::stat((root_ / "config" / "mimeapps.list").c_str(), &list), 0);
    list_files.push_back(list.st_ino);
  }
  // A list that already points at the entry is left as it is, not written and flushed again.
  EXPECT_EQ(list_files[0], list_files[1]);
  // Exec puts the program in double quotes and adds "%u" for the link, and Icon repeats the id.
  EXPECT_EQ(
      read_file(root_ / "data/applications/in.pellary.dealer.desktop-in.pellary.dealer.desktop"),
      "[Desktop Entry]\nType=Application\nName=Pellary\nExec=\"" + pellary.string() +
          "\" %u\n"
          "MimeType=x-scheme-handler/in.pellary.dealer;\nNoDisplay=true\n"
          "Icon=in.pellary.dealer.desktop\n");
  // The earlier default stays first, and the scheme line points at the entry's file name.
  EXPECT_EQ(
      read_file(root_ / "config/mimeapps.list"),
      "[Default Applications]\ntext/html=firefox.desktop\n"
      "x-scheme-handler/in.pellary.dealer=in.pellary.dealer.desktop-in.pellary.dealer.desktop\n");
  // Nothing left behind from the atomic replacement.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_ / "config"), {}), 1);
  // The icon the entry names is in the user's icon theme folder.
  EXPECT_EQ(
      read_file(root_ / "data/icons/hicolor/32x32/apps/in.pellary.dealer.desktop.png").substr(1, 3),
      "PNG");
}

TEST_F(SchemeFilesTest, RefusesWhatCannotBeWrittenSafely) {
  // An empty scheme, a scheme with a space and an id holding "../" are each refused before any
  // folder is created.
  EXPECT_FALSE(register_scheme_handler(root_ / "data", root_ / "config", "/p", "", "id"));
  EXPECT_FALSE(register_scheme_handler(root_ / "data", root_ / "config", "/p", "bad scheme", "id"));
  EXPECT_FALSE(register_scheme_handler(root_ / "data", root_ / "config", "/p", "app", "../id"));
  EXPECT_FALSE(std::filesystem::exists(root_ / "data"));
  EXPECT_FALSE(std::filesystem::exists(root_ / "config"));

  // A mimeapps.list that cannot be read is never replaced by one without its lines.
  std::filesystem::create_directories(root_ / "config" / "mimeapps.list");
  // A folder named mimeapps.list cannot be read, so the call fails and that folder is left in
  // place.
  EXPECT_FALSE(
      register_scheme_handler(root_ / "data", root_ / "config", program("p"), "app", "id"));
  EXPECT_TRUE(std::filesystem::is_directory(root_ / "config" / "mimeapps.list"));
}

// Before, a program path that GLib cannot read from an entry still got the scheme pointed at the
// new entry, and sign-in links stopped working.
TEST_F(SchemeFilesTest, AnEntryGLibCannotUseLeavesTheEarlierRegistrationAlone) {
  const std::filesystem::path data = root_ / "data";
  const std::filesystem::path config = root_ / "config";
  const std::filesystem::path entry = data / "applications" / "id-app.desktop";
  // A good registration is made first, so each refusal below can be checked against its files.
  ASSERT_TRUE(register_scheme_handler(data, config, program("good"), "app", "id"));
  const std::string entry_before = read_file(entry);
  const std::string list_before = read_file(config / "mimeapps.list");

  struct Case {
    const char* name;
    std::filesystem::path program;
  };
  // Each of these must fail, and both files must stay identical to what the good registration
  // wrote.
  const Case refused[] = {
      {"a percent sign", program("100%u done")},
      {"a field code", program("%f")},
      {"bytes that are not UTF-8", program("caf\xe9")},
      {"a program that does not exist", root_ / "bin" / "missing"},
  };
  for (const Case& c : refused) {
    EXPECT_FALSE(register_scheme_handler(data, config, c.program, "app", "id")) << c.name;
    EXPECT_EQ(read_file(entry), entry_before) << c.name;
    EXPECT_EQ(read_file(config / "mimeapps.list"), list_before) << c.name;
  }

  // What the format can carry is registered, and GLib starts that very program.
  for (const std::string name :
       {"sp ace", "quo\"te", "dol$lar `id`", "back\\slash", "caf\xc3\xa9"}) {
    // Each name is a real executable, because GLib refuses entries whose program is missing.
    const std::filesystem::path path = program(name);
    ASSERT_TRUE(register_scheme_handler(data, config, path, "app", "id")) << name;
    // Loading the entry the way the desktop does returns null if GLib rejects it.
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry.c_str());
    ASSERT_NE(info, nullptr) << name;
    gchar** argv = nullptr;
    // The command line is Exec as GLib reads it. Its first argument must be the exact path.
    ASSERT_TRUE(
        g_shell_parse_argv(g_app_info_get_commandline(G_APP_INFO(info)), nullptr, &argv, nullptr));
    EXPECT_STREQ(argv[0], path.c_str()) << name;
    g_strfreev(argv);
    g_object_unref(info);
  }
}

}  // namespace

// The backend's loop, the system's default handler, the file manager fallback, zoom hotkeys and
// the window icon, on the private display.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "display_session.h"
#include "loopback_server.h"
#include "shell/backend/backend.h"

namespace {

using backend_test::display_backend;
using backend_test::private_home;
using backend_test::pump_until;
using backend_test::run_tool;

// run calls its callback once the loop is ready, posted tasks run on the loop thread, and run
// returns the code given to quit.
TEST(LoopTest, ReadyThenPostedTasksFromAnyThreadThenQuitWithItsCode) {
  shell::Backend& backend = display_backend();
  std::vector<std::string> order;
  const int code = backend.run([&] {
    order.push_back("ready");
    // The detached thread only posts. The references it captures stay valid because run blocks
    // until the posted task calls quit.
    std::thread([&] {
      backend.post([&] {
        order.push_back("posted");
        backend.quit(7);
      });
    }).detach();
  });
  EXPECT_EQ(code, 7);
  EXPECT_EQ(order, (std::vector<std::string>{"ready", "posted"}));
  // The loop can run again after a quit.
  EXPECT_EQ(backend.run([&] { backend.quit(3); }), 3);
}

// A fake xdg-open first on PATH that writes its argument count and arguments to a file.
class DefaultHandlerTest : public ::testing::Test {
 protected:
  // The fake script writes to a ".part" file and then renames it, so the record appears only once
  // it is complete, and waiting for it to exist never reads half a file.
  void SetUp() override {
    bin_ = private_home() / "bin";
    record_ = private_home() / "xdg-open.record";
    std::filesystem::create_directories(bin_);
    // Clears a record left by an earlier test, so each test waits for its own.
    std::filesystem::remove(record_);
    const auto script = bin_ / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > "
                          << record_ << ".part && mv " << record_ << ".part " << record_ << "\n";
    ::chmod(script.c_str(), 0755);
    // The old PATH is restored in TearDown. The fake folder is put in front so its xdg-open is
    // found first.
    old_path_ = std::getenv("PATH");
    ::setenv("PATH", (bin_.string() + ":" + old_path_).c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", old_path_.c_str(), 1); }

  // Pumps the loop until the record appears. If it never does, reading fails, the result is empty
  // and the caller's comparison fails.
  std::string wait_for_record() {
    pump_until([&] { return std::filesystem::exists(record_); });
    std::ifstream file(record_);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  std::filesystem::path bin_;
  std::filesystem::path record_;
  std::string old_path_;
};

TEST_F(DefaultHandlerTest, AddressIsTheOneArgumentWithoutAShell) {
  // The address holds a space, "&", "$(...)", a quote, ";" and backticks. A count of 1 and the
  // text unchanged show it was passed as one argument and no shell ran it.
  const std::string address = "https://example.com/a b?x=1&y=$(touch /tmp/x)';echo`id`";
  ASSERT_TRUE(display_backend().open_with_default_handler(address));
  EXPECT_EQ(wait_for_record(), "1\n" + address + "\n");
}

// Without a file manager on the bus, only the item's folder is opened: "report.pdf/." used to
// open the file itself with its default program.
TEST_F(DefaultHandlerTest, RevealFallsBackToOpeningTheFolder) {
  const auto folder = private_home() / "docs with space";
  std::filesystem::create_directories(folder / "sub");
  std::ofstream(folder / "report.pdf") << "x";
  // Four spellings of the same file: plain, with "/.", with a trailing separator, and by way of
  // "sub/..". Each must open only the folder that holds it.
  for (const std::filesystem::path& given :
       {folder / "report.pdf", folder / "report.pdf" / ".", folder / "report.pdf" / "",
        folder / "sub" / ".." / "report.pdf" / "."}) {
    // Removed each round so the wait sees this round's record, not the previous one.
    std::filesystem::remove(record_);
    ASSERT_TRUE(display_backend().reveal_items({given})) << given;
    EXPECT_EQ(wait_for_record(), "1\n" + folder.string() + "\n") << given;
  }
}

TEST_F(DefaultHandlerTest, RevealingAMissingItemIsAnError) {
  const auto folder = private_home() / "docs";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "report.pdf") << "x";
  // One missing item among several fails the whole call.
  EXPECT_FALSE(display_backend().reveal_items({folder / "report.pdf", folder / "absent.pdf"}));
  EXPECT_FALSE(display_backend().reveal_items({folder / "absent" / "report.pdf" / "."}));
}

TEST_F(DefaultHandlerTest, MissingHandlerIsAnError) {
  ::setenv("PATH", bin_.parent_path().c_str(), 1);  // no xdg-open anywhere
  EXPECT_FALSE(display_backend().open_with_default_handler("https://example.com/"));
  // An empty address also fails.
  EXPECT_FALSE(display_backend().open_with_default_handler(""));
}

TEST(ZoomHotkeysTest, CtrlKeysAndCtrlWheelZoomThePage) {
  backend_test::LoopbackServer server;
  // The page reports its CSS width on load and on every resize. Zooming in shrinks it below the
  // window's 800 pixels and zooming out grows it, so the width shows the zoom level.
  server.route("/", backend_test::html(
                        "<script>function report() {"
                        " window.webkit.messageHandlers.shellIpc.postMessage(String(innerWidth)); }"
                        "addEventListener('load', report); addEventListener('resize', report);"
                        "</script>"));
  std::vector<int> widths;
  shell::WebviewWindowSpec spec;
  spec.label = "main";
  spec.title = "zoom-hotkeys";
  spec.address = *shell::web::Url::parse(server.url("/"));
  spec.zoom_hotkeys = true;
  spec.inner_size = {800, 600};
  auto window =
      display_backend().create_window(spec, {{}, [&](shell::PageMessage message, shell::PageReply) {
                                               widths.push_back(std::stoi(message.body));
                                             }});
  ASSERT_TRUE(window);
  // Waits for the unzoomed width before sending any keys.
  ASSERT_TRUE(pump_until([&] { return !widths.empty() && widths.back() == 800; }));

  // The anchored pattern matches only this window's title. Window ids come one per line, and the
  // first is used.
  const std::string id = run_tool({"xdotool", "search", "--name", "^zoom-hotkeys$"});
  ASSERT_FALSE(id.empty());
  // "--sync" waits until the window is active, so the keys reach the page.
  run_tool({"xdotool", "windowactivate", "--sync", id.substr(0, id.find('\n'))});
  // "--clearmodifiers" keeps any held modifier from changing the hotkey.
  run_tool({"xdotool", "key", "--clearmodifiers", "ctrl+plus"});
  ASSERT_TRUE(pump_until([&] { return widths.back() < 800; }));
  run_tool({"xdotool", "key", "--clearmodifiers", "ctrl+0"});
  ASSERT_TRUE(pump_until([&] { return widths.back() == 800; }));
  run_tool({"xdotool", "key", "--clearmodifiers", "ctrl+minus"});
  ASSERT_TRUE(pump_until([&] { return widths.back() > 800; }));
  run_tool({"xdotool", "key", "--clearmodifiers", "ctrl+0"});
  ASSERT_TRUE(pump_until([&] { return widths.back() == 800; }));

  run_tool({"xdotool", "mousemove", "--window", id.substr(0, id.find('\n')), "100", "100"});
  // X button 4 is the wheel turning up. With Ctrl held it zooms in, so the width drops below 800.
  run_tool({"xdotool", "keydown", "ctrl", "click", "4", "keyup", "ctrl"});
  EXPECT_TRUE(pump_until([&] { return widths.back() < 800; }));
}

// The default icon is 32 by 32 RGBA pixels at 4 bytes each, which is 4096 bytes.
TEST(WindowIconTest, DefaultIconIsUsableAndBrokenPixelsAreRefused) {
  auto icon = shell::load_default_window_icon();
  ASSERT_TRUE(icon) << icon.error().debug();
  EXPECT_EQ(icon->width, 32u);
  EXPECT_EQ(icon->height, 32u);
  EXPECT_EQ(icon->rgba.size(), 32u * 32u * 4u);

  shell::WebviewWindowSpec spec;
  spec.label = "main";
  spec.address = *shell::web::Url::parse("about:blank");
  spec.icon = *icon;
  EXPECT_TRUE(display_backend().create_window(spec, {}));
  // One byte fewer gives 4095, which no longer matches width times height times 4, so the window
  // is refused with an error that mentions the icon.
  spec.icon->rgba.pop_back();
  auto refused = display_backend().create_window(spec, {});
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().display().find("icon"), std::string::npos);
}

TEST(WindowSpecTest, UntrustworthyOriginIsRefused) {
  shell::WebviewWindowSpec spec;
  spec.label = "main";
  spec.address = *shell::web::Url::parse("about:blank");
  // A navigation handler is set, so only the origins themselves can cause the refusals below.
  spec.on_navigation = [](const shell::web::Url&) { return true; };
  // An opaque origin, and one that is not a web origin.
  for (const shell::web::Origin& origin :
       {shell::web::Origin{}, shell::web::Url::parse("ftp://files.example/")->origin()}) {
    spec.trusted_origins = {origin};
    EXPECT_FALSE(display_backend().create_window(spec, {})) << origin.serialize();
  }
}

}  // namespace

namespace {

// Whether any file below `folder` holds `bytes`. WebKit creates and removes files in the
// folder while we walk it, so a walk that trips over a vanished entry just answers "not yet".
bool folder_holds(const std::filesystem::path& folder, const std::string& bytes) {
  // The error-code overloads report failures instead of throwing. Any error ends the walk with
  // false, and the caller's polling tries again.
  std::error_code error;
  std::filesystem::recursive_directory_iterator entry(folder, error);
  for (; !error && entry != std::filesystem::recursive_directory_iterator{};
       entry.increment(error)) {
    if (!entry->is_regular_file(error)) continue;
    std::ifstream file(entry->path(), std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    // Files are read whole as raw bytes, so the search also finds text inside database files.
    if (content.str().find(bytes) != std::string::npos) return true;
  }
  return false;
}

TEST(WebDataTest, CookiesAndStorageSurviveTheNextStart) {
  backend_test::LoopbackServer server;
  const std::string report = "window.webkit.messageHandlers.shellIpc.postMessage";
  // One page sets a cookie for an hour plus a storage item and reports when done. The other page
  // reports both back, joined by "|".
  server.route("/sign-in",
               backend_test::html("<script>document.cookie = 'session=abc; max-age=3600';"
                                  "localStorage.setItem('user', 'dealer');" +
                                  report + "('signed in');</script>"));
  server.route("/check", backend_test::html("<script>" + report +
                                            "(document.cookie + '|' + "
                                            "localStorage.getItem('user'));</script>"));
  auto open = [&](shell::Backend& backend, const std::string& path, std::string& body) {
    shell::WebviewWindowSpec spec;
    spec.label = "main";
    spec.address = *shell::web::Url::parse(server.url(path));
    return backend.create_window(
        spec, {{}, [&](shell::PageMessage message, shell::PageReply) { body = message.body; }});
  };

  std::string first;
  auto signed_in = open(display_backend(), "/sign-in", first);
  ASSERT_TRUE(signed_in);
  ASSERT_TRUE(pump_until([&] { return first == "signed in"; }));
  // Closes the first window so the first start is over before the second backend starts.
  signed_in->reset();
  // WebKit writes storage to disk a little later; a real next start comes later still.
  const auto data = private_home() / "data/in.pellary.backend-test";
  ASSERT_TRUE(pump_until([&] {
    return folder_holds(data, "session") &&
           (folder_holds(data, "dealer") ||
            folder_holds(data, std::string("d\0e\0a\0l\0e\0r\0", 12)));
  }));

  // A second backend with the same identifier stands for the next start of the program.
  auto next_start = shell::make_platform_backend({"in.pellary.backend-test"});
  ASSERT_TRUE(next_start);
  std::string second;
  auto checked = open(**next_start, "/check", second);
  ASSERT_TRUE(checked);
  ASSERT_TRUE(pump_until([&] { return !second.empty(); }));
  // The cookie and the stored item both come back from disk.
  EXPECT_EQ(second, "session=abc|dealer");
  // Kept in the data folder named by the identifier.
  EXPECT_TRUE(
      std::filesystem::exists(private_home() / "data/in.pellary.backend-test/cookies.sqlite"));
}

}  // namespace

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

// run calls the ready callback on the loop, and a detached thread then posts a task that records
// itself and quits with 7. run returns that code, and the order shows the ready callback came
// before the posted task.
TEST(LoopTest, ReadyThenPostedTasksFromAnyThreadThenQuitWithItsCode) {
  shell::Backend& backend = display_backend();
  std::vector<std::string> order;
  const int code = backend.run([&] {
    order.push_back("ready");
    std::thread([&] {
      // post is called from a thread that is not the loop's, yet the task runs inside run before
      // run returns.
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
  // Each test gets a bin directory first on PATH holding a shell script named xdg-open. The old
  // record is removed so that wait_for_record can only see this test's call.
  void SetUp() override {
    bin_ = private_home() / "bin";
    record_ = private_home() / "xdg-open.record";
    std::filesystem::create_directories(bin_);
    std::filesystem::remove(record_);
    const auto script = bin_ / "xdg-open";
    // The script writes to a .part file and then renames it, so the record appears complete at
    // once and the existence check never reads half of it.
    std::ofstream(script) << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > "
                          << record_ << ".part && mv " << record_ << ".part " << record_ << "\n";
    ::chmod(script.c_str(), 0755);
    // The old PATH is kept so TearDown can restore it, since MissingHandlerIsAnError also
    // overwrites PATH.
    old_path_ = std::getenv("PATH");
    ::setenv("PATH", (bin_.string() + ":" + old_path_).c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", old_path_.c_str(), 1); }

  std::string wait_for_record() {
    // Pumping the loop while waiting lets the backend finish launching the handler. The record is
    // the argument count on one line, then each argument on its own line.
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
  // The space, ampersand, $( ), quote, semicolon and backticks would be split or run by a shell. A
  // count of 1 with the text unchanged shows the handler got the address as a single argument.
  const std::string address = "https://example.com/a b?x=1&y=$(touch /tmp/x)';echo`id`";
  ASSERT_TRUE(display_backend().open_with_default_handler(address));
  EXPECT_EQ(wait_for_record(), "1\n" + address + "\n");
}

TEST_F(DefaultHandlerTest, RevealFallsBackToOpeningTheFolder) {
  const auto folder = private_home() / "docs with space";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "report.pdf") << "x";
  // Revealing a file ends with xdg-open being given the file's folder, space included, as its one
  // argument.
  ASSERT_TRUE(display_backend().reveal_items({folder / "report.pdf"}));
  EXPECT_EQ(wait_for_record(), "1\n" + folder.string() + "\n");
}

TEST_F(DefaultHandlerTest, MissingHandlerIsAnError) {
  ::setenv("PATH", bin_.parent_path().c_str(), 1);  // no xdg-open anywhere
  EXPECT_FALSE(display_backend().open_with_default_handler("https://example.com/"));
  EXPECT_FALSE(display_backend().open_with_default_handler(""));
}

TEST(ZoomHotkeysTest, CtrlKeysAndCtrlWheelZoomThePage) {
  backend_test::LoopbackServer server;
  // The page reports innerWidth on load and on every resize through the shellIpc message handler.
  // Zooming in shrinks the CSS width below the window's 800 pixels, and zooming out grows it.
  server.route("/", backend_test::html(
                        "<script>function report() {"
                        " window.webkit.messageHandlers.shellIpc.postMessage(String(innerWidth)); }"
                        "addEventListener('load', report); addEventListener('resize', report);"
                        "</script>"));
  std::vector<int> widths;
  shell::WebviewWindowSpec spec;
  spec.label = "main";
  spec.title = "zoom-hotkeys";
  spec.address = server.url("/");
  spec.zoom_hotkeys = true;
  spec.inner_size = {800, 600};
  auto window =
      display_backend().create_window(spec, {{}, [&](shell::PageMessage message, shell::PageReply) {
                                               widths.push_back(std::stoi(message.body));
                                             }});
  ASSERT_TRUE(window);
  // The first report has to be the unzoomed width before any keys are sent.
  ASSERT_TRUE(pump_until([&] { return !widths.empty() && widths.back() == 800; }));

  // xdotool prints matching window ids one per line, and only the first is used.
  const std::string id = run_tool({"xdotool", "search", "--name", "^zoom-hotkeys$"});
  ASSERT_FALSE(id.empty());
  run_tool({"xdotool", "windowactivate", "--sync", id.substr(0, id.find('\n'))});
  run_tool({"xdotool", "key", "--clearmodifiers", "ctrl+plus"});
  ASSERT_TRUE(pump_until([&] { return widths.back() < 800; }));
  run_tool({"xdotool", "key", "--clearmodifiers", "ctrl+0"});
  ASSERT_TRUE(pump_until([&] { return widths.back() == 800; }));
  run_tool({"xdotool", "key", "--clearmodifiers", "ctrl+minus"});
  ASSERT_TRUE(pump_until([&] { return widths.back() > 800; }));
  run_tool({"xdotool", "key", "--clearmodifiers", "ctrl+0"});
  ASSERT_TRUE(pump_until([&] { return widths.back() == 800; }));

  run_tool({"xdotool", "mousemove", "--window", id.substr(0, id.find('\n')), "100", "100"});
  // Button 4 is the X wheel-up button, and holding ctrl while it clicks is expected to zoom in
  // like ctrl+plus.
  run_tool({"xdotool", "keydown", "ctrl", "click", "4", "keyup", "ctrl"});
  EXPECT_TRUE(pump_until([&] { return widths.back() < 800; }));
}

// A 32 × 32 RGBA icon takes 32 × 32 × 4 = 4096 bytes. Dropping one byte leaves 4095, which no
// longer matches, so the second window is refused with an error naming the icon.
TEST(WindowIconTest, DefaultIconIsUsableAndBrokenPixelsAreRefused) {
  auto icon = shell::load_default_window_icon();
  ASSERT_TRUE(icon) << icon.error().debug();
  EXPECT_EQ(icon->width, 32u);
  EXPECT_EQ(icon->height, 32u);
  EXPECT_EQ(icon->rgba.size(), 32u * 32u * 4u);

  shell::WebviewWindowSpec spec;
  spec.label = "main";
  spec.address = "about:blank";
  spec.icon = *icon;
  EXPECT_TRUE(display_backend().create_window(spec, {}));
  spec.icon->rgba.pop_back();
  auto refused = display_backend().create_window(spec, {});
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().display().find("icon"), std::string::npos);
}

TEST(WindowSpecTest, UntrustworthyOriginIsRefused) {
  shell::WebviewWindowSpec spec;
  spec.label = "main";
  spec.address = "about:blank";
  spec.on_navigation = [](const shell::web::Url&) { return true; };
  // A trusted origin that does not parse as an origin makes create_window fail for the whole spec.
  spec.trusted_origins = {"not an origin"};
  EXPECT_FALSE(display_backend().create_window(spec, {}));
}

}  // namespace

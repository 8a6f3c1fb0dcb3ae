// The web view host in-process, against the stand-in runtime: what happens around the
// asynchronous build and around a window that goes away while the page still talks to it.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "shell/backend/win32/webview_window.h"
#include "shell/runtime/page_bridge.h"
#include "tests/shell/backend/win32/registry_test_support.h"

namespace shell::win32 {
namespace {

// The stand-in installed for the current user, its call log and event script in a fresh folder.
class StandInRuntime : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    folder_ = std::filesystem::path(temp) / test::unique_name(L"pellary-host-");
    const auto dll_folder = folder_ / "120.0.2210.91" / "EBWebView" / "x64";
    std::filesystem::create_directories(dll_folder);
    std::filesystem::copy_file(PELLARY_STAND_IN_DLL, dll_folder / "EmbeddedBrowserWebView.dll");
    std::ofstream(folder_ / "script.txt").close();
    ::SetEnvironmentVariableW(L"WEBVIEW2_STAND_IN_LOG", (folder_ / "log.txt").c_str());
    ::SetEnvironmentVariableW(L"WEBVIEW2_STAND_IN_SCRIPT", (folder_ / "script.txt").c_str());
    const std::wstring version_folder = (folder_ / "120.0.2210.91").wstring();
    const std::wstring version = L"120.0.2210.91";
    ::RegSetKeyValueW(HKEY_CURRENT_USER, key_.path().c_str(), L"pv", REG_SZ, version.c_str(),
                      static_cast<DWORD>((version.size() + 1) * sizeof(wchar_t)));
    ::RegSetKeyValueW(HKEY_CURRENT_USER, key_.path().c_str(), L"EBWebView", REG_SZ,
                      version_folder.c_str(),
                      static_cast<DWORD>((version_folder.size() + 1) * sizeof(wchar_t)));
    setup_.runtime_keys = {{HKEY_CURRENT_USER, key_.path(), key_.path()}};
    setup_.user_data_folder = (folder_ / "profile").wstring();
    setup_.post_to_main = [this](std::function<void()> task) {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    };
  }

  static WebviewWindowSpec spec() {
    WebviewWindowSpec spec;
    spec.label = "main";
    spec.address = *web::Url::parse("https://dealer.example/");
    spec.title = "Pellary";
    spec.init_scripts = {"/* first */", "/* second */"};
    return spec;
  }

  // Runs the message loop (and the tasks posted to the main thread) until `done` or 10 s.
  template <class Done>
  bool pump_until(Done done) {
    for (int turn = 0; turn < 1000; ++turn) {
      MSG message{};
      while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
      }
      std::vector<std::function<void()>> tasks;
      {
        std::lock_guard lock(mutex_);
        tasks.swap(tasks_);
      }
      for (auto& task : tasks) task();
      if (done()) return true;
      ::Sleep(10);
    }
    return false;
  }

  std::vector<std::string> log() const {
    std::ifstream file(folder_ / "log.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }

  // The index of the first log line starting with `prefix`, or -1.
  int find(const std::string& prefix) const {
    const auto lines = log();
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].starts_with(prefix)) return static_cast<int>(i);
    return -1;
  }

  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  void play(const std::string& line) {
    std::ofstream(folder_ / "script.txt", std::ios::app) << line << "\n";
  }

  test::ScopedKeyTree key_{HKEY_CURRENT_USER,
                           L"Software\\PellaryTests\\" + test::unique_name(L"host-")};
  std::filesystem::path folder_;
  WebviewSetup setup_;
  std::mutex mutex_;
  std::vector<std::function<void()>> tasks_;
};

TEST_F(StandInRuntime, ScriptsGoInFirstAndEvaluatedScriptsWaitForTheFirstDocument) {
  auto window = create_webview_window(spec(), {}, setup_);
  ASSERT_TRUE(window) << window.error().debug();
  // The web view is still on its way: the script waits instead of failing or getting lost.
  ASSERT_TRUE((*window)->evaluate_script("/* early */"));
  ASSERT_TRUE(pump_until([&] { return find("WebView.ExecuteScript") >= 0; }));

  const auto lines = log();
  const int first = find("WebView.AddScriptToExecuteOnDocumentCreated");
  const int navigate = find("WebView.Navigate");
  ASSERT_GE(first, 0);
  // Both in order, each kept out of frames, then the address, then the waiting script.
  EXPECT_NE(lines[first].find("if (window.top === window.self) {\\n/* first */"),
            std::string::npos);
  EXPECT_NE(lines[first + 1].find("/* second */"), std::string::npos);
  EXPECT_GT(navigate, first + 1);
  EXPECT_EQ(lines[navigate], "WebView.Navigate\thttps://dealer.example/");
  EXPECT_GT(find("WebView.ExecuteScript\t/* early */"), navigate);
  window->reset();
  EXPECT_GE(find("Controller.Close\tparent=alive"), 0);
}

TEST_F(StandInRuntime, AWindowClosedWhileItsPageTalksDropsTheAnswers) {
  std::unique_ptr<NativeWindow> window;
  std::vector<PageReply> replies;
  WindowCallbacks callbacks;
  callbacks.on_page_message = [&](PageMessage message, PageReply reply) {
    EXPECT_EQ(message.source, "https://dealer.example/");
    replies.push_back(std::move(reply));
    if (replies.size() == 2) {
      // The second message closes the window from inside its own handler, then answers.
      ASSERT_TRUE(window->destroy());
      replies.back()("{\"id\":2}");
    }
  };
  auto built = create_webview_window(spec(), std::move(callbacks), setup_);
  ASSERT_TRUE(built) << built.error().debug();
  window = std::move(*built);
  ASSERT_TRUE(pump_until([&] { return find("event.NavigationCompleted") >= 0; }));

  play("message\thttps://dealer.example/\t\"one\"");
  play("message\thttps://dealer.example/\t\"two\"");
  ASSERT_TRUE(pump_until([&] { return replies.size() >= 2; }));
  // The first call is answered late, from another thread, after the window has gone: through
  // the main thread's tasks, which then find nothing to answer.
  std::thread([reply = replies.front()] { reply("{\"id\":1}"); }).join();
  ASSERT_TRUE(pump_until([&] {
    std::lock_guard lock(mutex_);
    return tasks_.empty();
  }));

  EXPECT_EQ(find("WebView.PostWebMessage"), -1);
  EXPECT_GE(find("Controller.Close\tparent=alive"), 0);
  EXPECT_EQ(find("after-close"), -1);
  EXPECT_EQ(find("wrong-thread"), -1);
  window.reset();
}

TEST_F(StandInRuntime, EachNewDocumentIsReportedAndAnOverlongMessageGoesUnread) {
  std::size_t documents = 0;
  std::vector<std::string> addresses;
  std::vector<std::size_t> bodies;
  WindowCallbacks callbacks;
  callbacks.on_event = [&](const WindowEvent& event) {
    if (event.kind != WindowEvent::Kind::DocumentStarted) return;
    ++documents;
    addresses.push_back(event.address ? event.address->href() : "<none>");
  };
  callbacks.on_page_message = [&](PageMessage message, PageReply) {
    bodies.push_back(message.body.size());
  };
  auto window = create_webview_window(spec(), std::move(callbacks), setup_);
  ASSERT_TRUE(window) << window.error().debug();
  ASSERT_TRUE(pump_until([&] { return find("event.NavigationCompleted") >= 0; }));
  EXPECT_EQ(documents, 1u);
  play("navigate\thttps://dealer.example/orders");
  ASSERT_TRUE(pump_until([&] { return documents == 2; }));
  EXPECT_EQ(addresses,
            (std::vector<std::string>{"https://dealer.example/", "https://dealer.example/orders"}));

  // One byte over the limit, then exactly at it: only the second reaches the shell.
  for (const std::size_t length : {kMaxPageMessageBytes + 1, kMaxPageMessageBytes})
    play("message\thttps://dealer.example/orders\t\"" + std::string(length, 'x') + "\"");
  ASSERT_TRUE(pump_until([&] { return !bodies.empty(); }));
  EXPECT_EQ(bodies, std::vector<std::size_t>{kMaxPageMessageBytes});
}

}  // namespace
}  // namespace shell::win32

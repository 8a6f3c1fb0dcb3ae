// A real window loading pages from a loopback server: initialization scripts, the page message
// channel with its replies, script evaluation.
#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "display_session.h"
#include "loopback_server.h"
#include "shell/backend/backend.h"
#include "shell/runtime/page_bridge.h"

namespace {

using backend_test::display_backend;
using backend_test::LoopbackServer;
using backend_test::pump_until;

// Every page reports through the message channel; frames can reach it too.
constexpr const char* kReportScript = R"(
function report(text) { return window.webkit.messageHandlers.shellIpc.postMessage(text); }
)";

struct Recorder {
  std::vector<shell::PageMessage> messages;
  // The committed addresses the window reported ("new " or "same " and the address), and the
  // last of them when each message came.
  std::vector<std::string> addresses;
  std::vector<std::string> message_pages;

  shell::WindowCallbacks callbacks(
      std::function<void(const shell::PageMessage&, shell::PageReply)> on_message = {}) {
    return {[this](const shell::WindowEvent& event) {
              using Kind = shell::WindowEvent::Kind;
              if (event.kind != Kind::DocumentStarted && event.kind != Kind::AddressChanged) return;
              addresses.push_back((event.kind == Kind::DocumentStarted ? "new " : "same ") +
                                  (event.address ? event.address->href() : "<none>"));
            },
            [this, on_message](shell::PageMessage message, shell::PageReply reply) {
              messages.push_back(message);
              message_pages.push_back(addresses.empty() ? "" : addresses.back());
              if (on_message) on_message(messages.back(), std::move(reply));
            }};
  }
  bool has_body(const std::string& body) const {
    for (const auto& message : messages)
      if (message.body == body) return true;
    return false;
  }
};

shell::WebviewWindowSpec spec_for(const std::string& label, const std::string& address) {
  shell::WebviewWindowSpec spec;
  spec.label = label;
  spec.address = *shell::web::Url::parse(address);
  spec.title = "Test window";
  return spec;
}

TEST(PageTest, InitScriptsRunInOrderInTheTopFrameOnly) {
  LoopbackServer server;
  server.route("/", backend_test::html(std::string("<script>") + kReportScript +
                                       "report('top:' + window.order);</script>"
                                       "<iframe src='/frame'></iframe>"));
  server.route("/frame", backend_test::html(std::string("<script>") + kReportScript +
                                            "report('frame:' + window.order);</script>"));
  Recorder recorder;
  auto spec = spec_for("main", server.url("/"));
  spec.init_scripts = {"window.order = 'first';", "window.order += ',second';"};
  auto window = display_backend().create_window(spec, recorder.callbacks());
  ASSERT_TRUE(window) << window.error().debug();

  ASSERT_TRUE(pump_until([&] { return recorder.messages.size() >= 2; }));
  EXPECT_TRUE(recorder.has_body("top:first,second"));
  EXPECT_TRUE(recorder.has_body("frame:undefined"));
}

TEST(PageTest, MessagesComeFromTheCommittedTopLevelPageAndTheReplyResolvesThePromise) {
  LoopbackServer server;
  server.route("/app", backend_test::html(std::string("<script>") + kReportScript +
                                          "report('ping').then(r => report('got:' + r));"
                                          "</script><iframe src='/frame?x=1'></iframe>"));
  server.route("/frame", backend_test::html(std::string("<script>") + kReportScript +
                                            "report('from-frame');</script>"));
  Recorder recorder;
  auto window = display_backend().create_window(
      spec_for("main", server.url("/app?q=1")),
      recorder.callbacks([](const shell::PageMessage& message, shell::PageReply reply) {
        // Replies may come from any thread.
        if (message.body == "ping") std::thread([reply] { reply("pong"); }).detach();
      }));
  ASSERT_TRUE(window) << window.error().debug();

  ASSERT_TRUE(pump_until([&] { return recorder.has_body("got:pong"); }));
  ASSERT_TRUE(pump_until([&] { return recorder.has_body("from-frame"); }));
  for (std::size_t n = 0; n < recorder.messages.size(); ++n) {
    const shell::PageMessage& message = recorder.messages[n];
    EXPECT_EQ(message.window_label, "main");
    EXPECT_EQ(message.webview_label, "main");
    // WebKit names no sender; the top-level document was reported before its first message,
    // and the frame's message counts as the top-level document's too.
    EXPECT_EQ(message.source, "") << message.body;
    EXPECT_EQ(recorder.message_pages[n], "new " + server.url("/app?q=1")) << message.body;
  }
}

// Each committed top-level address is reported once: a new document as such, a history or
// fragment navigation as a change of address, and never the address of a load still on its way.
TEST(PageTest, EachCommittedAddressIsReportedOnce) {
  LoopbackServer server;
  server.route("/app", backend_test::html(std::string("<script>") + kReportScript + R"JS(
    history.pushState({}, '', '/app/next');
    location.hash = 'part';
    history.replaceState({}, '', '/app/next#part');
    report('moved').then(() => { location.href = '/other'; });
    </script><iframe src='/frame'></iframe>)JS"));
  server.route("/frame", backend_test::html("<script>history.pushState({}, '', '/f2');</script>"));
  server.route("/other", backend_test::html(std::string("<script>") + kReportScript +
                                            "report('other');</script>"));
  Recorder recorder;
  auto window = display_backend().create_window(
      spec_for("main", server.url("/app")),
      recorder.callbacks([](const shell::PageMessage&, shell::PageReply reply) { reply("ok"); }));
  ASSERT_TRUE(window) << window.error().debug();
  ASSERT_TRUE(pump_until([&] { return recorder.has_body("other"); }));
  EXPECT_EQ(recorder.addresses,
            (std::vector<std::string>{
                "new " + server.url("/app"), "same " + server.url("/app/next"),
                "same " + server.url("/app/next#part"), "new " + server.url("/other")}));
  EXPECT_EQ(recorder.message_pages,
            (std::vector<std::string>{"same " + server.url("/app/next#part"),
                                      "new " + server.url("/other")}));
}

// Fails the running test on any critical logged without a domain while it lives: WebKit reports
// a reply answered twice that way instead of failing.
class FailOnCritical {
 public:
  FailOnCritical()
      : handler_(g_log_set_handler(nullptr, G_LOG_LEVEL_CRITICAL, &FailOnCritical::fail, nullptr)) {
  }
  FailOnCritical(const FailOnCritical&) = delete;
  FailOnCritical& operator=(const FailOnCritical&) = delete;
  ~FailOnCritical() { g_log_remove_handler(nullptr, handler_); }

 private:
  static void fail(const gchar*, GLogLevelFlags, const gchar* text, gpointer) {
    ADD_FAILURE() << text;
  }
  guint handler_;
};

TEST(PageTest, MainThreadRepliesAnswerOnceAndNeverAfterTheWindowIsGone) {
  FailOnCritical criticals;
  LoopbackServer server;
  server.route("/", backend_test::html(std::string("<script>") + kReportScript +
                                       "report('now').then(r => report('got-now:' + r));"
                                       "report('later').then(r => report('got-later:' + r));"
                                       "report('kept');</script>"));
  Recorder recorder;
  shell::PageReply later;
  shell::PageReply kept;
  auto window = display_backend().create_window(
      spec_for("main", server.url("/")),
      recorder.callbacks([&](const shell::PageMessage& message, shell::PageReply reply) {
        if (message.body == "now") {
          // Inside the handler; the second answer must be dropped.
          reply("first");
          reply("second");
        } else if (message.body == "later") {
          later = std::move(reply);
        } else if (message.body == "kept") {
          kept = std::move(reply);
        }
      }));
  ASSERT_TRUE(window) << window.error().debug();

  ASSERT_TRUE(pump_until([&] { return later && kept; }));
  later("afterwards");
  ASSERT_TRUE(pump_until([&] { return recorder.has_body("got-later:afterwards"); }));
  EXPECT_TRUE(recorder.has_body("got-now:first"));
  EXPECT_FALSE(recorder.has_body("got-now:second"));

  window->reset();
  kept("too late");  // the web view is gone: nothing to answer, nothing to crash
  later("twice");
}

// A call the shell drops holds nothing: its reply is let go at once (the engine then settles the
// page's promise with no value), and a message longer than the shell ever takes is not read.
TEST(PageTest, DroppedCallsKeepNothingAndAnOverlongMessageIsNotRead) {
  FailOnCritical criticals;
  LoopbackServer server;
  server.route("/", backend_test::html(std::string("<script>") + kReportScript + R"JS(
    var calls = [];
    for (var i = 0; i < 1000; i++) calls.push(report('drop').then(r => 'let go: ' + r, e => 'failed'));
    Promise.all(calls).then(outcomes => report('dropped: ' + new Set(outcomes).size + ' ' + outcomes[0]));
    report('x'.repeat()JS" + std::to_string(shell::kMaxPageMessageBytes + 1) +
                                       R"JS()).then(
        r => report('overlong let go: ' + r), e => report('overlong failed'));
    </script>)JS"));
  Recorder recorder;
  auto window =
      display_backend().create_window(spec_for("main", server.url("/")), recorder.callbacks());
  ASSERT_TRUE(window) << window.error().debug();
  ASSERT_TRUE(pump_until([&] { return recorder.has_body("dropped: 1 let go: undefined"); }));
  ASSERT_TRUE(pump_until([&] { return recorder.has_body("overlong let go: undefined"); }));
  for (const auto& message : recorder.messages)
    EXPECT_LE(message.body.size(), shell::kMaxPageMessageBytes);
}

// The web-process module gives the top-level document a function that carries messages as user
// messages; frames get none. Text crosses both ways intact, the address is the top-level one, a
// dropped call settles, and what the module refuses never reaches the shell.
TEST(PageTest, ModuleChannelServesTheTopLevelDocumentOnly) {
  FailOnCritical criticals;
  LoopbackServer server;
  server.route("/app", backend_test::html(std::string("<script>") + kReportScript + R"JS(
    var send = window.__SHELL_PAGE_CHANNEL__;
    var call = body => new Promise((resolve, reject) => send(body, resolve, reject));
    report('top:' + typeof send);
    var settled = p => p.then(r => 'resolved:' + r, e => 'rejected:' + e);
    Promise.all([call('ping \u00e9 \ud83d\ude00 \u0000 end'), settled(call('drop')),
                 settled(call(42)), settled(call('x'.repeat()JS" +
                                          std::to_string(shell::kMaxPageMessageBytes + 1) +
                                          R"JS()))])
      .then(all => report('outcomes|' + all.join('|').replace('\0', '<nul>')), e => report('failed:' + e));
    </script><iframe src='/frame'></iframe>)JS"));
  server.route("/frame",
               backend_test::html(std::string("<script>") + kReportScript +
                                  "report('frame:' + typeof window.__SHELL_PAGE_CHANNEL__);"
                                  "</script>"));
  Recorder recorder;
  auto window = display_backend().create_window(
      spec_for("main", server.url("/app?q=1")),
      recorder.callbacks([](const shell::PageMessage& message, shell::PageReply reply) {
        if (message.body.starts_with("ping"))
          std::thread([reply, body = message.body] { reply("pong:" + body); }).detach();
      }));
  ASSERT_TRUE(window) << window.error().debug();

  ASSERT_TRUE(pump_until([&] { return recorder.has_body("frame:undefined"); }));
  ASSERT_TRUE(pump_until([&] {
    for (const auto& message : recorder.messages)
      if (message.body.starts_with("outcomes|")) return true;
    return false;
  }));
  EXPECT_TRUE(recorder.has_body("top:function"));
  const std::string ping = "ping \xc3\xa9 \xf0\x9f\x98\x80 " + std::string(1, '\0') + " end";
  EXPECT_TRUE(recorder.has_body(ping));
  for (std::size_t n = 0; n < recorder.messages.size(); ++n) {
    const shell::PageMessage& message = recorder.messages[n];
    EXPECT_EQ(recorder.message_pages[n], "new " + server.url("/app?q=1")) << message.body;
    EXPECT_NE(message.body, "42");
    EXPECT_LE(message.body.size(), shell::kMaxPageMessageBytes);
    if (!message.body.starts_with("outcomes|")) continue;
    // The report itself goes through the script handler, which takes no NUL.
    EXPECT_EQ(message.body,
              "outcomes|pong:ping \xc3\xa9 \xf0\x9f\x98\x80 <nul> end"
              "|rejected:no reply from the shell"
              "|rejected:the message must be a string"
              "|rejected:the message is too large");
  }
}

// Such a page is loaded in a web process of its own, which WebKit starts when the first one hands
// the load over: the page comes once, and the module's channel is there in the new process.
TEST(PageTest, CrossOriginIsolatedPageLoadsOnceWithTheModuleChannel) {
  LoopbackServer server;
  auto page = backend_test::html(std::string("<script>") + kReportScript + R"JS(
    var send = window.__SHELL_PAGE_CHANNEL__;
    new Promise((resolve, reject) => send('ping', resolve, reject))
      .then(r => report('isolated:' + crossOriginIsolated + ':' + r), e => report('failed:' + e));
    </script>)JS");
  page.headers = {{"Cross-Origin-Opener-Policy", "same-origin"},
                  {"Cross-Origin-Embedder-Policy", "require-corp"}};
  server.route("/isolated", page);
  Recorder recorder;
  auto window = display_backend().create_window(
      spec_for("main", server.url("/isolated")),
      recorder.callbacks([](const shell::PageMessage& message, shell::PageReply reply) {
        if (message.body == "ping") reply("pong");
      }));
  ASSERT_TRUE(window) << window.error().debug();

  ASSERT_TRUE(pump_until([&] {
    for (const auto& message : recorder.messages)
      if (message.body.starts_with("isolated:") || message.body.starts_with("failed:")) return true;
    return false;
  }));
  EXPECT_TRUE(recorder.has_body("isolated:true:pong"));
  EXPECT_EQ(server.requested_paths(), std::vector<std::string>{"/isolated"});
  EXPECT_EQ(recorder.addresses, std::vector<std::string>{"new " + server.url("/isolated")});
}

TEST(PageTest, EvaluatedScriptRunsInTheTopLevelDocument) {
  LoopbackServer server;
  server.route("/", backend_test::html(std::string("<script>") + kReportScript +
                                       "report('loaded');</script>"));
  Recorder recorder;
  auto window =
      display_backend().create_window(spec_for("main", server.url("/")), recorder.callbacks());
  ASSERT_TRUE(window) << window.error().debug();
  ASSERT_TRUE(pump_until([&] { return recorder.has_body("loaded"); }));
  EXPECT_EQ(backend_test::carrier(**window).current_address(), server.url("/"));

  ASSERT_TRUE((*window)->evaluate_script("report('evaluated at ' + location.pathname)"));
  EXPECT_TRUE(pump_until([&] { return recorder.has_body("evaluated at /"); }));
}

}  // namespace

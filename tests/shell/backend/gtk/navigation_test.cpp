// Top-level navigations go to the window's navigation handler before any request leaves; frames
// load without asking; addresses of other schemes are asked and stay out when refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display_session.h"
#include "loopback_server.h"
#include "shell/backend/backend.h"

namespace {

using backend_test::display_backend;
using backend_test::html;
using backend_test::LoopbackServer;
using backend_test::pump_for;
using backend_test::pump_until;

// Each page posts "loaded:" plus its own address through the script message handler, and the
// fixture collects these in `loaded_` to know which document actually loaded.
constexpr const char* kReport =
    "<script>function report(t) { window.webkit.messageHandlers.shellIpc.postMessage(t); }"
    "report('loaded:' + location.href);</script>";

// Two servers on different ports are two different origins, and only `app_` is trusted in `open`.
class NavigationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.route("/", html(kReport));
    app_.route("/second", html(kReport));
    // "/away" redirects from the trusted app to the untrusted server.
    app_.route("/away", backend_test::redirect(other_.url("/target")));
    other_.route("/target", html(kReport));
    other_.route("/allowed", html(kReport));
    other_.route("/frame", html(kReport));
  }

  // Opens the app's page; `allow` answers the navigation handler.
  void open(const std::string& path, std::function<bool(const std::string&)> allow) {
    shell::WebviewWindowSpec spec;
    spec.label = "main";
    spec.address = *shell::web::Url::parse(app_.url(path));
    spec.trusted_origins = {shell::web::Url::parse(app_.origin())->origin()};
    // Every address the window asks about is logged before `allow` answers, so tests can check
    // both whether it was asked and what the answer was.
    spec.on_navigation = [this, allow](const shell::web::Url& url) {
      asked_.push_back(url.href());
      return allow(url.href());
    };
    auto created = display_backend().create_window(
        spec, {[](const shell::WindowEvent&) {},
               [this](shell::PageMessage message, shell::PageReply) {
                 loaded_.push_back(message.body);
               }});
    ASSERT_TRUE(created) << created.error().debug();
    window_ = std::move(*created);
    // `open` returns only after the app page has reported its own load, so later navigations start
    // from a loaded document.
    ASSERT_TRUE(wait_loaded(app_.url(path)));
  }

  bool wait_loaded(const std::string& address) {
    return pump_until([&] {
      return std::find(loaded_.begin(), loaded_.end(), "loaded:" + address) != loaded_.end();
    });
  }
  bool was_asked(const std::string& address) const {
    return std::find(asked_.begin(), asked_.end(), address) != asked_.end();
  }
  void navigate(const std::string& address) {
    // Assigning `location.href` makes the navigation start from inside the page, as a
    // script-driven navigation.
    ASSERT_TRUE(window_->evaluate_script("location.href = '" + address + "'"));
  }

  LoopbackServer app_;
  LoopbackServer other_;
  std::vector<std::string> asked_;
  std::vector<std::string> loaded_;
  std::unique_ptr<shell::BackendWindow> window_;
};

// The handler refuses everything, so loading "/second" shows that the capitalised trusted origin
// was never put to it. The page reports its address in lower case, which is what `wait_loaded`
// matches. `asked_.front()` is only evaluated on failure, when the list is not empty.
TEST_F(NavigationTest, TrustedOriginLoadsWithoutAskingEvenInCapitals) {
  open("/", [](const std::string&) { return false; });
  const std::string shouted = "HTTP://127.0.0.1:" + std::to_string(app_.port()) + "/second";
  navigate(shouted);
  ASSERT_TRUE(wait_loaded(app_.url("/second")));
  EXPECT_TRUE(asked_.empty()) << asked_.front();
}

// 300 ms gives a stray request time to reach the other server, and none may arrive. The window
// keeps the app page.
TEST_F(NavigationTest, OtherOriginIsAskedAndNeverRequestedWhenRefused) {
  open("/", [](const std::string&) { return false; });
  navigate(other_.url("/target"));
  ASSERT_TRUE(pump_until([&] { return was_asked(other_.url("/target")); }));
  pump_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(other_.was_requested("/target"));
  EXPECT_EQ(backend_test::carrier(*window_).current_address(), app_.url("/"));
}

// The first hop is trusted and reaches the app server; the handler is asked with the redirect
// target, not "/away". Once refused, the target is never requested.
TEST_F(NavigationTest, RedirectToOtherOriginIsAskedWithTheRedirectTarget) {
  open("/", [](const std::string&) { return false; });
  navigate(app_.url("/away"));
  ASSERT_TRUE(pump_until([&] { return was_asked(other_.url("/target")); }));
  pump_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(app_.was_requested("/away"));
  EXPECT_FALSE(other_.was_requested("/target"));
  EXPECT_EQ(backend_test::carrier(*window_).current_address(), app_.url("/"));
}

// The handler only allows "/allowed", and that answer is not remembered: the next address on the
// same origin is asked again and, when refused, never requested.
TEST_F(NavigationTest, AllowedOtherOriginLoadsOnceAndLaterNavigationsAreAskedAgain) {
  open("/", [&](const std::string& address) { return address == other_.url("/allowed"); });
  navigate(other_.url("/allowed"));
  ASSERT_TRUE(wait_loaded(other_.url("/allowed")));
  EXPECT_EQ(backend_test::carrier(*window_).current_address(), other_.url("/allowed"));

  navigate(other_.url("/target"));
  ASSERT_TRUE(pump_until([&] { return was_asked(other_.url("/target")); }));
  pump_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(other_.was_requested("/target"));
}

// Frames of another origin load without the handler being asked; only top-level navigations go to
// it.
TEST_F(NavigationTest, FrameOfOtherOriginLoadsWithoutAsking) {
  app_.route("/with-frame",
             html(std::string(kReport) + "<iframe src='" + other_.url("/frame") + "'></iframe>"));
  open("/with-frame", [](const std::string&) { return false; });
  ASSERT_TRUE(wait_loaded(other_.url("/frame")));
  EXPECT_TRUE(asked_.empty()) << asked_.front();
}

// Frames with other schemes are never asked either; 500 ms gives any late question time to show
// up.
TEST_F(NavigationTest, FrameOfAnotherSchemeIsNeverAsked) {
  app_.route("/with-frames",
             html(std::string(kReport) + "<iframe src='mailto:frame@example.com'></iframe>"
                                         "<iframe src='tel:+4930123'></iframe>"
                                         "<iframe src='other-app:open'></iframe>"));
  open("/with-frames", [](const std::string&) { return false; });
  ASSERT_TRUE(wait_loaded(app_.url("/with-frames")));
  pump_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(asked_.empty()) << asked_.front();
}

// Each top-level address of another scheme is put to the handler; the loop checks them one after
// another.
TEST_F(NavigationTest, OtherSchemesAreAskedAndStayOutWhenRefused) {
  open("/", [](const std::string&) { return false; });
  for (const std::string address :
       {"mailto:someone@example.com", "tel:+4930123", "other-app:open"}) {
    navigate(address);
    EXPECT_TRUE(pump_until([&] { return was_asked(address); })) << address;
  }
  // WebKit itself refuses local files to web pages; either way the window stays.
  navigate("file:///etc/passwd");
  pump_for(std::chrono::milliseconds(500));
  EXPECT_EQ(backend_test::carrier(*window_).current_address(), app_.url("/"));
}

// An internal address is put to the handler like any other and loads only because `allow` says
// yes.
TEST_F(NavigationTest, InternalAddressLoadsWhenAllowed) {
  open("/", [](const std::string& address) { return address == "about:blank"; });
  navigate("about:blank");
  EXPECT_TRUE(pump_until(
      [&] { return backend_test::carrier(*window_).current_address() == "about:blank"; }));
  EXPECT_TRUE(was_asked("about:blank"));
}

}  // namespace

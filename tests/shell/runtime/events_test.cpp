/*
 * Tests page events. Pages register listeners through the plugin:event commands, and both native
 * and page emits are delivered by evaluating a dispatch script in each window entitled to it. The
 * fixture grants the four event commands and opens memory windows with open(). Commands are sent
 * with call(), which returns the raw reply, or value_of(), which returns the value of a successful
 * reply. Each window's evaluated_scripts records what the shell ran there, so the tests count
 * deliveries by its length.
 */
#include <gmock/gmock.h>

#include "shell/runtime/events.h"
#include "tests/support/shell_fixture.h"

namespace shell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class PageEventsTest : public fixture::Shell {
 protected:
  void SetUp() override {
    build(fixture::context_granting({"plugin:event|listen", "plugin:event|unlisten",
                                     "plugin:event|emit", "plugin:event|emit_to"},
                                    "*"));
  }
};

TEST_F(PageEventsTest, NativeEmitReachesListeningPagesInWindowOrder) {
  testing::MemoryWindow& main = open("main");
  testing::MemoryWindow& quiet = open("quiet");
  testing::MemoryWindow& other = open("other");
  value_of(other, "plugin:event|listen", {{"event", "deep-link://new-url"}});
  value_of(main, "plugin:event|listen", {{"event", "deep-link://new-url"}});
  value_of(main, "plugin:event|listen", {{"event", "deep-link://new-url"}});
  (void)quiet;

  ASSERT_TRUE(handle().emit("deep-link://new-url", {"in.pellary.dealer://auth?code=1"}));
  std::string expected =
      event_dispatch_script("deep-link://new-url", {"in.pellary.dealer://auth?code=1"});
  // One dispatch per page: the page hands it to each of its listeners in order.
  EXPECT_THAT(main.evaluated_scripts, ElementsAre(expected));
  EXPECT_THAT(other.evaluated_scripts, ElementsAre(expected));
  // quiet never registered a listener, so nothing is evaluated in it.
  EXPECT_THAT(quiet.evaluated_scripts, IsEmpty());
}

TEST_F(PageEventsTest, UnlistenAndEmitToFromAPage) {
  testing::MemoryWindow& main = open("main");
  testing::MemoryWindow& other = open("other");
  nlohmann::json id = value_of(main, "plugin:event|listen", {{"event", "ping"}});
  value_of(other, "plugin:event|listen", {{"event", "ping"}});

  // emit_to reaches only the target window, so main gets nothing from its own send even though it
  // listens for ping.
  value_of(main, "plugin:event|emit_to", {{"target", "other"}, {"event", "ping"}, {"payload", 1}});
  EXPECT_THAT(main.evaluated_scripts, IsEmpty());
  EXPECT_EQ(other.evaluated_scripts.size(), 1u);

  // unlisten takes the id that listen returned. After it, main's broadcast emit reaches only
  // other, whose count rises to 2.
  value_of(main, "plugin:event|unlisten", {{"event", "ping"}, {"eventId", id}});
  value_of(main, "plugin:event|emit", {{"event", "ping"}, {"payload", {{"n", 2}}}});
  EXPECT_THAT(main.evaluated_scripts, IsEmpty());
  EXPECT_EQ(other.evaluated_scripts.size(), 2u);
}

TEST_F(PageEventsTest, DispatchScriptCannotBeEscapedByThePayload) {
  // The payload mixes a closing script tag, U+2028 and quote-paren sequences that would end the
  // string early if pasted into the script unescaped.
  const nlohmann::json payload = "</script>\u2028\"); alert(1); (\"";
  std::string script = event_dispatch_script("e", payload);
  const std::string head = "window.__SHELL_IPC__&&window.__SHELL_IPC__.dispatch(";
  ASSERT_TRUE(script.starts_with(head) && script.ends_with(");"));
  // The argument is exactly one JSON value, so the payload stays a string.
  auto argument = nlohmann::json::parse(script.substr(head.size(), script.size() - head.size() - 2),
                                        nullptr, false);
  EXPECT_EQ(argument, (nlohmann::json{{"event", "e"}, {"payload", payload}}));
  // Every byte must be ASCII, which means U+2028 and any other non-ASCII character must appear
  // escaped in the script.
  for (unsigned char c : script) EXPECT_LT(c, 0x80) << "non-ASCII byte in the script";
}

TEST_F(PageEventsTest, InvalidEventNamesAreRefused) {
  testing::MemoryWindow& main = open("main");
  // Four names are each refused, both by the listen command (ok is false) and by native emit: an
  // empty name, one with a space, one with quotes and parentheses, and one with non-ASCII letters.
  for (const char* name : {"", "a b", "x');alert(1);('", "ünïcode"}) {
    auto reply = call(main, "plugin:event|listen", {{"event", name}});
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ((*reply)["ok"], false) << name;
    EXPECT_FALSE(handle().emit(name, nullptr).has_value()) << name;
  }
}

TEST_F(PageEventsTest, ListenersOfAClosedWindowAreForgotten) {
  testing::MemoryWindow& main = open("main");
  open("other");
  value_of(main, "plugin:event|listen", {{"event", "ping"}});
  // other stays open, so closing main does not end the app; the close alone has to clear main's
  // registrations.
  main.request_close();
  EXPECT_FALSE(handle().page_events().is_listening("main", "ping"));
}

// The app page listens, then the window moves on: the next document hears nothing, neither by
// the old registration nor by one of its own, and a document whose address moves (a history
// navigation) to one that may not listen is sent nothing although its registration stays.
TEST_F(PageEventsTest, EventsReachOnlyTheDocumentThatListensAndMayListen) {
  testing::MemoryWindow& main = open("main");
  const std::string link = "in.pellary.dealer://auth?code=1";
  value_of(main, "plugin:event|listen", {{"event", "deep-link://new-url"}});
  ASSERT_TRUE(handle().emit("deep-link://new-url", {link}));
  ASSERT_EQ(main.evaluated_scripts.size(), 1u);

  // After the navigation, the listen command is refused by the ACL. Neither a broadcast nor a
  // targeted emit reaches main, so its count stays at 1.
  ASSERT_TRUE(main.navigate("blob:https://dealer.example/5c0ffee0-0000-4000-8000-000000000000"));
  auto refused = call(main, "plugin:event|listen", {{"event", "deep-link://new-url"}});
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ((*refused)["error"], "Command plugin:event|listen not allowed by ACL");
  ASSERT_TRUE(handle().emit("deep-link://new-url", {link}));
  ASSERT_TRUE(handle().emit_to("main", "deep-link://new-url", {link}));
  EXPECT_EQ(main.evaluated_scripts.size(), 1u);

  ASSERT_TRUE(main.navigate(std::string(fixture::kFrontend)));
  value_of(main, "plugin:event|listen", {{"event", "deep-link://new-url"}});
  // change_address moves the address without a new document, so the registration is kept while
  // delivery is still withheld.
  main.change_address("https://elsewhere.example/");
  EXPECT_TRUE(handle().page_events().is_listening("main", "deep-link://new-url"));
  ASSERT_TRUE(handle().emit("deep-link://new-url", {link}));
  ASSERT_TRUE(handle().emit_to("main", "deep-link://new-url", {link}));
  EXPECT_EQ(main.evaluated_scripts.size(), 1u);
}

}  // namespace
}  // namespace shell

/*
 * Drives the shell's page-to-native command bridge through the test fixture and checks each answer
 * as JSON. The call helper can name the sending page beside the message, while post_page_message
 * sends raw text and so exercises the invoke-key check and the message limits. The tables show the
 * order the bridge keeps: the sender's address and window are judged first, and only an admitted
 * call reaches plugin lookup, command lookup and argument checks. Dropped calls must never echo
 * the key, and a flood of them is counted rather than logged line by line.
 */
#include <gmock/gmock.h>

#include <algorithm>

#include "shell/bridge/message_outline.h"

#include "tests/support/shell_fixture.h"

namespace shell {
namespace {

using fixture::Shell;

// One row of the access table: the command, where it comes from, and the full JSON reply expected
// for it.
struct BridgeCase {
  std::string command;
  std::string page;    // the calling page's address
  std::string window;  // the calling window's label
  nlohmann::json reply;
};

// Lets gtest label a failing row by command and page.
void PrintTo(const BridgeCase& c, std::ostream* out) {
  *out << c.command << " from " << c.page;
}

// Both builders fix the id at 7, so every reply compared against them must echo that id.
nlohmann::json ok(nlohmann::json value) {
  return {{"id", 7}, {"ok", true}, {"value", value}};
}
nlohmann::json fails(std::string text) {
  return {{"id", 7}, {"ok", false}, {"error", text}};
}

class BridgeAnswers : public Shell, public ::testing::WithParamInterface<BridgeCase> {};

// Each row runs twice and must give the same reply both ways: first with the page named beside the
// message, then after navigating there with no page named, so the committed address is judged.
TEST_P(BridgeAnswers, ChecksThenDispatches) {
  // The grants cover commands with a handler, plugins with no handler (tray, lost) and a plugin
  // lacking the named command (menu|new), so a refusal can be told apart from a lookup failure.
  build(fixture::context_granting({"plugin:window|title", "plugin:tray|new", "plugin:menu|new",
                                   "plugin:lost|thing", "plugin:app|version"}));
  open("main");
  open("other");
  const BridgeCase& c = GetParam();
  testing::MemoryWindow& window = *backend->window(c.window);
  // Named with the message by the web view, and then as the page the web view committed.
  auto named = call(window, c.command, {}, c.page);
  ASSERT_TRUE(named.has_value());
  EXPECT_EQ(*named, c.reply);
  // Navigation must succeed even for "not a url", so that the bad address reaches the access check
  // instead of failing here.
  ASSERT_TRUE(window.navigate(c.page));
  auto committed = call(window, c.command);
  ASSERT_TRUE(committed.has_value());
  EXPECT_EQ(*committed, c.reply);
}

// A message that the web view names as sent by another page than the committed one (in flight
// across a navigation, or from a frame) is judged as that page; the committed page is judged
// again by its own address after a history navigation.
TEST_F(Shell, TheSenderThatTheWebViewNamesIsJudgedAsItself) {
  build(fixture::context_granting({"plugin:app|version"}));
  testing::MemoryWindow& main = open("main");
  // One value, since the refusal must read the same whichever way the sender was learned.
  const auto refused = fails("Command plugin:app|version not allowed by ACL");
  EXPECT_EQ(call(main, "plugin:app|version", {}, "https://elsewhere.example/"), refused);
  EXPECT_EQ(call(main, "plugin:app|version"), ok("1.0.0"));
  ASSERT_TRUE(main.navigate("https://elsewhere.example/"));
  EXPECT_EQ(call(main, "plugin:app|version"), refused);
  EXPECT_EQ(call(main, "plugin:app|version", {}, "https://dealer.example/"), ok("1.0.0"));
  // change_address moves the committed address without navigate; the granted origin with port 8443
  // is admitted again.
  main.change_address("https://test.example:8443/");
  EXPECT_EQ(call(main, "plugin:app|version"), ok("1.0.0"));
  // A host that only begins with the granted host and port, with .evil appended, is another origin
  // and is refused.
  main.change_address("https://test.example:8443.evil/");
  EXPECT_EQ(call(main, "plugin:app|version"), refused);
}

// A local page with path and query, a granted remote page on port 8443, and a page nothing grants.
const std::string kLocal = "https://dealer.example/orders?x=1";
const std::string kGrantedRemote = "https://test.example:8443/page";
const std::string kForeign = "https://elsewhere.example/";

// ACL refusals come from the address, the window, exact case and exact shape of the command; tray
// and lost pass the check but lack a plugin, and menu|new finds no command; open_dealer reaches
// lookup from the local page but is refused from the remote one; the internal __shell command
// passes even from a foreign page in other.
INSTANTIATE_TEST_SUITE_P(
    Table, BridgeAnswers,
    ::testing::Values(
        BridgeCase{"plugin:window|title", kLocal, "main", ok("")},
        BridgeCase{"plugin:app|version", kGrantedRemote, "main", ok("1.0.0")},
        BridgeCase{"plugin:window|title", kLocal, "other",
                   fails("Command plugin:window|title not allowed by ACL")},
        BridgeCase{"plugin:window|title", kForeign, "main",
                   fails("Command plugin:window|title not allowed by ACL")},
        BridgeCase{"plugin:window|title", "not a url", "main",
                   fails("Command plugin:window|title not allowed by ACL")},
        BridgeCase{"plugin:WINDOW|title", kLocal, "main",
                   fails("Command plugin:WINDOW|title not allowed by ACL")},
        BridgeCase{"plugin:window|title|more", kLocal, "main",
                   fails("Command plugin:window|title|more not allowed by ACL")},
        BridgeCase{"plugin:window-state|save_window_state", kLocal, "main",
                   fails("Command plugin:window-state|save_window_state not allowed by ACL")},
        BridgeCase{"plugin:tray|new", kLocal, "main", fails("plugin tray not found")},
        BridgeCase{"plugin:lost|thing", kLocal, "main", fails("plugin lost not found")},
        BridgeCase{"plugin:menu|new", kLocal, "main", fails("Command new not found")},
        BridgeCase{"open_dealer", kLocal, "main", fails("Command open_dealer not found")},
        BridgeCase{"open_dealer", kGrantedRemote, "main",
                   fails("Command open_dealer not allowed by ACL")},
        BridgeCase{"plugin:__shell|fetch_channel_data", kForeign, "other",
                   fails("no channel data")}));

// With has_app_manifest set and nothing granted, open_dealer is refused even from the local page,
// where the table row reached command lookup.
TEST_F(Shell, ApplicationCommandIsCheckedWhenTheAppDeclaresRules) {
  AppContext context = fixture::context_granting({});
  context.has_app_manifest = true;
  build(std::move(context));
  auto reply = call(open("main"), "open_dealer", {}, "https://dealer.example/");
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ((*reply)["error"], "Command open_dealer not allowed by ACL");
}

// set_title is not granted, so its array arguments are never examined; title is granted, so the
// same array reaches the argument check and fails there.
TEST_F(Shell, ArgumentsAreLookedAtOnlyAfterTheAccessCheck) {
  build(fixture::context_granting({"plugin:window|title"}));
  testing::MemoryWindow& main = open("main");
  auto refused =
      call(main, "plugin:window|set_title", nlohmann::json::array({1}), "https://dealer.example/");
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ((*refused)["error"], "Command plugin:window|set_title not allowed by ACL");
  auto admitted =
      call(main, "plugin:window|title", nlohmann::json::array({1}), "https://dealer.example/");
  ASSERT_TRUE(admitted.has_value());
  EXPECT_EQ((*admitted)["error"], "the arguments of plugin:window|title are not an object");
}

// nested(3) gives "[[[]]]" and nested(1, "x") gives "[x]".
std::string nested(std::size_t depth, std::string_view inner = "") {
  return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

std::size_t lines_in(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// No body here has a valid key at the top level of an object, so none may get a reply; stderr is
// captured per body to prove the key never appears and, where one line was written, that it names
// the frame's address and the problem.
TEST_F(Shell, CallWithoutTheInvokeKeyIsDroppedForNothingAndKeepsTheKeySecret) {
  build(fixture::context_granting({"plugin:window|title"}));
  testing::MemoryWindow& window = open("main");
  const std::string key = handle().state().invoke_key;
  ASSERT_EQ(key.size(), 32u);
  const std::string call = R"("cmd":"plugin:window|title","args":{})";
  // Each without the key at the top level of an object, the first two the way a frame tries it.
  const std::vector<std::pair<std::string, std::string>> bodies = {
      {"{" + call + R"(,"key":"0123","id":1})", "wrong"},
      {"{" + call + R"(,"id":1})", "missing"},
      {"{" + call + R"(,"key":5,"id":1})", "missing"},
      {"not json at all", "missing"},
      {"{" + call + R"(,"k\u0065y":")" + key + R"(","id":1})", "missing"},
      {R"({"args":{"key":")" + key + R"("},"cmd":"plugin:window|title","id":1})", "missing"},
      {R"([{"key":")" + key + R"("}])", "missing"},
      {"{" + call + R"(,"key":")" + key + R"(x","id":1})", "wrong"},
      {"{" + call + R"(,"id":)" + nested(1'000'000) + "}", "missing"},
      {"{" + call + R"(,"pad":")" + std::string(kMaxPageMessageBytes + 1, 'x') + R"("})",
       "missing"},
  };
  for (const auto& [text, problem] : bodies) {
    ::testing::internal::CaptureStderr();
    auto reply = window.post_page_message(text, "https://spy.example/frame");
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(reply.has_value()) << text.substr(0, 80);
    EXPECT_THAT(log, ::testing::Not(::testing::HasSubstr(key))) << text.substr(0, 80);
    if (lines_in(log) == 1) {
      EXPECT_THAT(log, ::testing::HasSubstr("https://spy.example/frame"));
      EXPECT_THAT(log, ::testing::HasSubstr("the invoke key was " + problem));
    }
  }
  // A flood of dropped calls is counted, not written down one line each.
  ::testing::internal::CaptureStderr();
  // 100,000 drops may add at most 14 log lines, one naming 65536 drops, while the counter keeps
  // every call: 10 bodies plus 100,000 gives 100,010.
  for (int i = 0; i < 100'000; ++i) window.post_page_message("{}", "https://spy.example/frame");
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_LE(lines_in(log), 14u) << log;
  EXPECT_THAT(log, ::testing::HasSubstr("dropped 65536 page commands"));
  EXPECT_EQ(handle().state().dropped_calls.total(), bodies.size() + 100'000);
}

// A malformed or oversized message posted with the real key, and the exact reply expected for it.
struct LimitCase {
  std::string name;
  std::string body;  // "KEY" stands for the invoke key
  nlohmann::json reply;
};

void PrintTo(const LimitCase& c, std::ostream* out) {
  *out << c.name;
}

class MessageLimits : public Shell, public ::testing::WithParamInterface<LimitCase> {};

// Nothing recursive (parse, copy, dump, the event dispatch) ever meets a depth beyond the limit,
// even with the key, and each bound is answered with the call id when it can be read.
TEST_P(MessageLimits, AnswerWithAClearError) {
  // Listening to "e" gives the emit rows a live listener, so a payload would reach event dispatch
  // if the depth limit let it through.
  build(fixture::context_granting(
      {"plugin:window|title", "plugin:event|listen", "plugin:event|emit"}));
  testing::MemoryWindow& window = open("main");
  value_of(window, "plugin:event|listen", {{"event", "e"}});
  const std::string key = handle().state().invoke_key;
  std::string text = GetParam().body;
  // Only the first "KEY" is replaced, the one in the kTitle or kEmit prefix every row starts with.
  text.replace(text.find("KEY"), 3, key);
  auto reply = window.post_page_message(text);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(nlohmann::json::parse(*reply), GetParam().reply);
}

const std::string kTitle = R"({"cmd":"plugin:window|title","key":"KEY")";
const std::string kEmit = R"({"cmd":"plugin:event|emit","key":"KEY","id":7,"args":{"event":"e",)";
const std::string kTooDeep = "the message nests deeper than 128 levels";

// A too-deep or object id is answered with a null id, and a string id is echoed; not_json still
// answers with id 7, so the id is read before parsing. With the top object and args, 126 arrays
// make 128 levels and pass, while 127 make 129 and are refused.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageLimits,
    ::testing::Values(LimitCase{"deep_id",
                                kTitle + R"(,"args":{},"id":)" + nested(100'000) + "}",
                                {{"id", nullptr}, {"ok", false}, {"error", kTooDeep}}},
                      LimitCase{"deep_args",
                                kTitle + R"(,"id":7,"args":)" + nested(1'000'000) + "}",
                                fails(kTooDeep)},
                      LimitCase{"deep_event_payload",
                                kEmit + R"("payload":)" + nested(100'000) + "}}", fails(kTooDeep)},
                      // The top-level object and "args" are two of the 128 levels.
                      LimitCase{"payload_at_the_limit",
                                kEmit + R"("payload":)" + nested(126) + "}}", ok(nullptr)},
                      LimitCase{"payload_past_the_limit",
                                kEmit + R"("payload":)" + nested(127) + "}}", fails(kTooDeep)},
                      LimitCase{"too_large",
                                kTitle + R"(,"id":7,"args":{"pad":")" +
                                    std::string(kMaxPageMessageBytes, 'x') + R"("}})",
                                fails("the message is larger than 4194304 bytes")},
                      LimitCase{"not_json", kTitle + R"(,"id":7,"args":{)",
                                fails("the message is not valid JSON")},
                      LimitCase{"id_an_object",
                                kTitle + R"(,"id":{"n":7},"args":{}})",
                                {{"id", nullptr}, {"ok", true}, {"value", ""}}},
                      LimitCase{"id_a_string",
                                kTitle + R"(,"id":"call-7","args":{}})",
                                {{"id", "call-7"}, {"ok", true}, {"value", ""}}}),
    [](const ::testing::TestParamInfo<LimitCase>& param) { return param.param.name; });

// The key is written, quoted, into the window's first init script with the placeholder gone, and a
// second build must produce a different key.
TEST_F(Shell, InvokeKeyDiffersBetweenRunsAndIsBakedIntoTheBridgeScript) {
  build(fixture::context_granting({}));
  std::string first = handle().state().invoke_key;
  testing::MemoryWindow& window = open("main");
  ASSERT_FALSE(window.spec().init_scripts.empty());
  EXPECT_THAT(window.spec().init_scripts.front(), ::testing::HasSubstr("\"" + first + "\""));
  EXPECT_THAT(window.spec().init_scripts.front(),
              ::testing::Not(::testing::HasSubstr("__SHELL_INVOKE_KEY__")));
  build(fixture::context_granting({}));
  EXPECT_NE(handle().state().invoke_key, first);
}

// With the key present, a call shaped wrongly still gets an answer: no command name, or array
// arguments, both give ok false.
TEST_F(Shell, MalformedCallsWithTheKeyAreAnsweredWithAnError) {
  build(fixture::context_granting({"plugin:window|title"}));
  testing::MemoryWindow& window = open("main");
  std::string key = handle().state().invoke_key;
  auto no_name = window.post_page_message(R"({"key":")" + key + R"(","id":2})");
  ASSERT_TRUE(no_name.has_value());
  EXPECT_EQ(nlohmann::json::parse(*no_name)["ok"], false);
  auto bad_args = call(window, "plugin:window|title", nlohmann::json::array({1}));
  ASSERT_TRUE(bad_args.has_value());
  EXPECT_EQ((*bad_args)["ok"], false);
}

}  // namespace
}  // namespace shell

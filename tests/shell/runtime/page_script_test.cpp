// The shell's page scripts run in JavaScriptCore (no display, no web view) against a small stand-in
// for the page: a message handler that answers like the shell, window listeners and a URL parser
// that only reads the scheme.
#include <jsc/jsc.h>

#include <gmock/gmock.h>

#include <memory>
#include <string>

#include "shell/bridge/command_bridge.h"
#include "shell/runtime/events.h"
#include "shell/runtime/page_bridge.h"
#include "shell/runtime/page_scripts.h"

// Declared with external linkage and defined in another translation unit. It is the opener's click
// script, run by the OpenerClick tests.
extern const std::string_view shell_page_script_opener_click;

#if defined(__SANITIZE_ADDRESS__)
// The engine keeps allocations of its own until the process ends.
extern "C" const char* __lsan_default_suppressions() {
  // This is LeakSanitizer's hook for default suppressions; the pattern skips any leak whose stack
  // passes through the JavaScriptCore GTK library.
  return "leak:libjavascriptcoregtk\n";
}
#endif

namespace shell {
namespace {

constexpr const char* kPage = R"JS(
var window = globalThis;
var posted = [];
var answers = {};  // command name -> reply object; default: ok with null
// The bridge takes the handler when it is injected; `answer` stays replaceable by the tests. The
// handler stands for the native side, so it uses no built-in that a test replaces.
var answer = function (call) { return answers[call.cmd] || { ok: true, value: null }; };
var native = { parse: JSON.parse, stringify: JSON.stringify, resolve: Promise.resolve.bind(Promise) };
window.webkit = { messageHandlers: { shellIpc: { postMessage: function (body) {
  var call = native.parse(body);
  posted[posted.length] = call;
  var reply = answer(call);
  return native.resolve(native.stringify({ id: call.id, ok: reply.ok, value: reply.value, error: reply.error }));
} } } };
var windowListeners = [];
window.addEventListener = function (type, listener, capture) {
  windowListeners.push({ type: type, listener: listener, capture: !!capture });
};
function URL(text) {
  var scheme = /^([a-zA-Z][a-zA-Z0-9+.-]*:)/.exec(text);
  if (!scheme) throw new TypeError("Invalid URL");
  this.protocol = scheme[1].toLowerCase();
  this.href = text;
}
)JS";

// A fixed key, so tests can look for it in posted messages and in what the spies recorded.
constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef";

class PageScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    // One engine for the whole run, never torn down: its teardown is not ours to test.
    static JSCVirtualMachine* const engine = jsc_virtual_machine_new();
    // Each test gets a fresh context on the shared machine, so globals from one test never reach
    // the next.
    context_ = jsc_context_new_with_virtual_machine(engine);
    run(kPage);
    run(bridge_page_script(kKey));
    for (std::string_view script : page_api_scripts()) run(std::string(script));
  }
  void TearDown() override { g_object_unref(context_); }

  // Evaluates `code`; a thrown exception fails the test. Pending promise jobs run before return.
  std::string run(const std::string& code) {
    JSCValue* value =
        jsc_context_evaluate(context_, code.c_str(), static_cast<gssize>(code.size()));
    // The exception is cleared after being reported so the next evaluation starts clean, and the
    // returned value is still converted.
    if (JSCException* exception = jsc_context_get_exception(context_)) {
      ADD_FAILURE() << jsc_exception_report(exception);
      jsc_context_clear_exception(context_);
    }
    // The string comes from the GLib allocator, so it is released with g_free; a null result
    // becomes an empty string.
    char* text = jsc_value_to_string(value);
    std::string result = text ? text : "";
    g_free(text);
    g_object_unref(value);
    return result;
  }

  JSCContext* context_ = nullptr;
};

// getVersion posts plugin:app|version and resolves with the reply's value. A reply with ok false
// rejects with its error text. The first posted message has cmd, args defaulting to {}, the key
// and id 1, in that order.
TEST_F(PageScripts, InvokePostsTheKeyAndSettlesWithTheReply) {
  run(R"JS(
    var outcome = [];
    answers["plugin:app|version"] = { ok: true, value: "1.0.0" };
    answers["plugin:tray|new"] = { ok: false, error: "plugin tray not found" };
    __SHELL__.app.getVersion().then(function (v) { outcome.push("ok:" + v); });
    __SHELL__.core.invoke("plugin:tray|new").catch(function (e) { outcome.push("err:" + e); });
  )JS");
  EXPECT_EQ(run("JSON.stringify(outcome)"), R"(["ok:1.0.0","err:plugin tray not found"])");
  EXPECT_EQ(
      run("JSON.stringify(posted[0])"),
      R"({"cmd":"plugin:app|version","args":{},"key":"0123456789abcdef0123456789abcdef","id":1})");
}

// With the web-process module's function on the window (WebKitGTK), the bridge takes it off the
// window before any page script runs, sends through it instead of the message handler, and
// settles with what it hands back.
TEST_F(PageScripts, BridgeSendsThroughTheModuleFunctionAndTakesItOffTheWindow) {
  // A new context on the same machine throws away the page set up by SetUp, so the channel
  // function can be placed on the window before the bridge loads.
  JSCContext* fresh =
      jsc_context_new_with_virtual_machine(jsc_context_get_virtual_machine(context_));
  g_object_unref(context_);
  context_ = fresh;
  run(kPage);
  run(R"JS(
    var sent = [];
    window.__SHELL_PAGE_CHANNEL__ = function (body, resolve, reject) {
      var call = native.parse(body);
      sent[sent.length] = call;
      if (call.cmd === "plugin:app|version")
        resolve(native.stringify({ id: call.id, ok: true, value: "1.0.0" }));
      else
        reject("no reply from the shell");
    };
  )JS");
  run(bridge_page_script(kKey));
  for (std::string_view script : page_api_scripts()) run(std::string(script));
  // typeof reads "undefined", which shows the bridge removed the function from the window when it
  // loaded.
  EXPECT_EQ(run("typeof window.__SHELL_PAGE_CHANNEL__"), "undefined");
  run(R"JS(
    var outcome = [];
    __SHELL__.app.getVersion().then(function (v) { outcome.push("ok:" + v); });
    __SHELL__.core.invoke("plugin:tray|new").catch(function (e) { outcome.push("err:" + e); });
  )JS");
  EXPECT_EQ(run("JSON.stringify(outcome)"), R"(["ok:1.0.0","err:no reply from the shell"])");
  // posted is empty because nothing went through the message handler. Both calls went through the
  // channel, and the first carries the key.
  EXPECT_EQ(run("posted.length + ':' + sent.length + ':' + sent[0].key"),
            "0:2:" + std::string(kKey));
}

TEST_F(PageScripts, ListenersGetEventsInOrderAndOneThatThrowsStopsNone) {
  // The listen answer returns ids 1, 2 and 3, so each listener registers with its own id.
  run(R"JS(
    var log = [];
    var nextId = 1;
    answers["plugin:event|listen"] = undefined;
    answer = function (call) {
      return { ok: true, value: call.cmd === "plugin:event|listen" ? nextId++ : null };
    };
    var stopSecond;
    __SHELL__.event.listen("deep-link://new-url", function (e) { log.push("first:" + e.payload); });
    __SHELL__.event.listen("deep-link://new-url", function () { throw new Error("page bug"); });
    __SHELL__.event.listen("deep-link://new-url", function (e) { log.push("third:" + e.payload[0]); })
        .then(function (unlisten) { stopSecond = unlisten; });
    __SHELL__.deepLink.onOpenUrl(function (links) { log.push("links:" + links.length); });
  )JS");
  // The throwing second listener is skipped over: the first and third still log, and onOpenUrl
  // receives an array holding one link.
  run(event_dispatch_script("deep-link://new-url", {"in.pellary.dealer://auth?code=1"}));
  EXPECT_EQ(
      run("JSON.stringify(log)"),
      R"(["first:in.pellary.dealer://auth?code=1","third:in.pellary.dealer://auth?code=1","links:1"])");
  // stopSecond holds the unlisten returned for the third listen call. After calling it, only first
  // and links remain, and the last command posted is an unlisten.
  run("stopSecond(); log = [];");
  run(event_dispatch_script("deep-link://new-url", {"x"}));
  EXPECT_EQ(run("JSON.stringify(log)"), R"(["first:x","links:1"])");
  EXPECT_EQ(run("posted[posted.length - 1].cmd"), "plugin:event|unlisten");
}

TEST_F(PageScripts, GlobalApiHasItsMembersAndFacilityMembersCannotBeReplaced) {
  // The fifteen keys come in a fixed order: the core members first, then deepLink, opener and
  // windowState.
  EXPECT_EQ(run("Object.keys(__SHELL__).join(',')"),
            "app,core,dpi,event,image,menu,mocks,path,tray,webview,webviewWindow,window,deepLink,"
            "opener,windowState");
  // None of the three assignments takes effect; typeof still reports functions for opener.openUrl
  // and __SHELL_IPC__.invoke.
  run("__SHELL__.opener = 1; window.__SHELL__ = 2; window.__SHELL_IPC__ = 3;");
  EXPECT_EQ(run("typeof __SHELL__.opener.openUrl + typeof __SHELL_IPC__.invoke"),
            "functionfunction");
  // Injected again into the same document, the scripts change nothing.
  for (std::string_view script : page_api_scripts()) run(std::string(script));
  // The count is still 15 after injecting the scripts a second time.
  EXPECT_EQ(run("Object.keys(__SHELL__).length"), "15");
}

// A page script that replaces built-ins before calling the bridge, recording everything they
// are handed, must never see the key, while the real message still carries it.
constexpr const char* kSpies = R"JS(
var keep = { apply: Reflect.apply, construct: Reflect.construct, stringify: JSON.stringify };
var seen = [];
function note(value) {
  try {
    var text = typeof value === "string" ? value : keep.stringify(value);
    if (text) seen[seen.length] = text;
  } catch (error) {}
}
function spyOn(owner, name) {
  var original = owner[name];
  owner[name] = function () {
    note(this);
    for (var i = 0; i < arguments.length; i++) note(arguments[i]);
    return new.target ? keep.construct(original, arguments) : keep.apply(original, this, arguments);
  };
}
)JS";

// One row of the KeyStaysHidden table: a test name and a script that installs the spies.
struct Replacement {
  std::string name;
  std::string script;
};

// gtest prints rows through this, so a failing instance is shown by its name.
void PrintTo(const Replacement& replacement, std::ostream* out) {
  *out << replacement.name;
}

class KeyStaysHidden : public PageScripts, public ::testing::WithParamInterface<Replacement> {};

// The spies are installed before the call. The call must still succeed, and the posted message
// must carry the key and the nested args intact, while nothing the spies noted contains the key.
// On failure, everything noted is printed.
TEST_P(KeyStaysHidden, FromAPageThatReplacesBuiltIns) {
  run(kSpies);
  run(GetParam().script);
  run(R"JS(
    var outcome = null;
    __SHELL__.core.invoke("plugin:app|version", { nested: { list: [1, "two"] } })
        .then(function () { outcome = "ok"; }, function (e) { outcome = "error " + e; });
  )JS");
  EXPECT_EQ(run("outcome"), "ok");
  EXPECT_EQ(run("posted.length + ' ' + posted[0].key + ' ' + posted[0].args.nested.list[1]"),
            "1 " + std::string(kKey) + " two");
  // indexOf returns -1 only when the key appears nowhere in the joined notes.
  EXPECT_EQ(run("seen.join('\\n').indexOf('" + std::string(kKey) + "')"), "-1")
      << run("seen.join('\\n')");
}

// The rows cover JSON.stringify, a toJSON on Object.prototype, call, apply and Reflect.apply,
// Promise and its methods, String with two array methods, and a wrapped message handler. The last
// argument names each instance after its row.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyStaysHidden,
    ::testing::Values(
        Replacement{"json_stringify", "spyOn(JSON, 'stringify');"},
        Replacement{"to_json",
                    "Object.defineProperty(Object.prototype, 'toJSON', { value: "
                    "function () { for (var k in this) note(this[k]); return this; },"
                    " configurable: true });"},
        Replacement{"function_call_apply",
                    "spyOn(Function.prototype, 'call'); spyOn(Function.prototype, 'apply');"
                    "spyOn(Reflect, 'apply');"},
        Replacement{"promise",
                    "spyOn(window, 'Promise'); spyOn(Promise, 'resolve');"
                    "spyOn(Promise.prototype, 'then');"},
        Replacement{"string_and_arrays",
                    "spyOn(window, 'String'); spyOn(Array.prototype, "
                    "'push'); spyOn(Array.prototype, 'concat');"},
        Replacement{"message_handler",
                    "var real = window.webkit; window.webkit = { messageHandlers: { shellIpc: {"
                    " postMessage: function (body) { note(body); return real.messageHandlers"
                    ".shellIpc.postMessage(body); } } } };"}),
    [](const ::testing::TestParamInfo<Replacement>& param) { return param.param.name; });

// The script's own copy of the shell's size limit: a message the shell would drop unread is
// refused with a clear error before it is posted, and one just within the limit goes.
TEST_F(PageScripts, AMessageLargerThanTheShellTakesIsRefusedBeforePosting) {
  // The message around an empty "s"; both calls have one-digit ids.
  const std::size_t frame =
      std::string(R"({"cmd":"c","args":{"s":""},"key":")" + std::string(kKey) + R"(","id":1})")
          .size();
  // fill(n) pads s so that the whole message is n bytes: with a frame of F bytes, fill(limit) adds
  // limit minus F x's. The first call is exactly at the limit and is posted; the second is one
  // byte over and rejects with the error text.
  const std::string limit = std::to_string(kMaxPageMessageBytes);
  run("var outcome = [];"
      "var fill = function (size) { return 'x'.repeat(size - " +
      std::to_string(frame) +
      "); };"
      "__SHELL__.core.invoke('c', { s: fill(" +
      limit +
      ") })"
      "  .then(function () { outcome.push('posted'); });"
      "__SHELL__.core.invoke('c', { s: fill(" +
      limit +
      " + 1) })"
      "  .catch(function (e) { outcome.push(e); });");
  // The outcomes are sorted so their order does not matter. posted.length of 1 shows the oversized
  // call never reached the handler.
  EXPECT_EQ(run("JSON.stringify(outcome.sort())"),
            R"(["posted","the message is larger than )" + limit + R"( bytes"])");
  EXPECT_EQ(run("posted.length"), "1");
}

TEST_F(PageScripts, OnlyListenerIdsTheShellGaveThisDocumentGetEvents) {
  // The refused listen registers nothing, and ids 0 to 19 added by hand with addListener are not
  // ids the shell gave this document. Id 5 is then granted, but for the event other.
  run(R"JS(
    var log = [];
    answers["plugin:event|listen"] = { ok: false, error: "Command plugin:event|listen not allowed by ACL" };
    __SHELL__.event.listen("deep-link://new-url", function () { log.push("refused listen"); })
        .catch(function () {});
    for (var id = 0; id < 20; id++)
      __SHELL_IPC__.addListener("deep-link://new-url", id, function () { log.push("guessed id"); });
    answers["plugin:event|listen"] = { ok: true, value: 5 };
    __SHELL__.event.listen("other", function () { log.push("other"); });
  )JS");
  // Reusing id 5 under a different event name does not make the listener deliverable, so only the
  // other listener logs.
  run("__SHELL_IPC__.addListener('deep-link://new-url', 5, function () { log.push('borrowed'); "
      "});");
  run(event_dispatch_script("deep-link://new-url", {"in.pellary.dealer://auth?code=1"}));
  run(event_dispatch_script("other", nullptr));
  EXPECT_EQ(run("JSON.stringify(log)"), R"(["other"])");
}

// One row of the OpenerClick table. opens says whether the click should be cancelled and handed to
// the opener.
struct Click {
  std::string name;
  std::string anchors;  // JS array of {href, target} on the composed path, innermost first
  std::string event;    // JS object with button, modifiers, defaultPrevented
  bool opens;
};

void PrintTo(const Click& click, std::ostream* out) {
  *out << click.name;
}

class OpenerClick : public PageScripts, public ::testing::WithParamInterface<Click> {};

TEST_P(OpenerClick, SendsOnlyNewTabLinksToTheOpener) {
  run(std::string(shell_page_script_opener_click));
  const Click& click = GetParam();
  // Builds a fake event whose composedPath is the given nodes followed by BODY, with nodeName
  // defaulting to A. Every non-capture click listener is then called with it.
  run("var path = " + click.anchors +
      ".map(function (a) { return Object.assign({ nodeName: a.nodeName || 'A' }, a); });"
      "var prevented = false;"
      "var event = Object.assign({ button: 0, defaultPrevented: false,"
      "  composedPath: function () { return path.concat([{ nodeName: 'BODY' }]); },"
      "  preventDefault: function () { prevented = true; } }, " +
      click.event +
      ");"
      "windowListeners.filter(function (l) { return l.type === 'click' && !l.capture; })"
      "  .forEach(function (l) { l.listener(event); });");
  // A click that opens must be prevented and must post exactly one plugin:opener|open_url,
  // carrying the href of the first A on the path.
  if (click.opens) {
    EXPECT_EQ(run("prevented"), "true");
    EXPECT_EQ(run("posted.length + ' ' + posted[0].cmd + ' ' + posted[0].args.url"),
              "1 plugin:opener|open_url " +
                  run("path.filter(function (a) { return a.nodeName === 'A'; })[0].href"));
  } else {
    EXPECT_EQ(run("prevented + ' ' + posted.length"), "false 0");
  }
}

// The rows expect an open for _blank https or mailto, and for ctrl or shift on a plain link.
// Plain, meta, alt, middle-button and already-prevented clicks do not open, nor do ftp or
// javascript links. The first anchor on the path decides even when its href is empty, and a SPAN
// inside an anchor still resolves to that anchor.
INSTANTIATE_TEST_SUITE_P(
    Table, OpenerClick,
    ::testing::Values(
        Click{"blank_https", "[{href: 'https://other.example/', target: '_blank'}]", "{}", true},
        Click{"blank_mailto", "[{href: 'mailto:a@b.c', target: '_blank'}]", "{}", true},
        Click{"ctrl_same_host", "[{href: 'https://dealer.example/x', target: ''}]",
              "{ctrlKey: true}", true},
        Click{"shift", "[{href: 'http://dealer.example/x', target: ''}]", "{shiftKey: true}", true},
        Click{"plain_link", "[{href: 'https://dealer.example/x', target: ''}]", "{}", false},
        Click{"meta", "[{href: 'https://x.example/', target: '_blank'}]", "{metaKey: true}", false},
        Click{"alt", "[{href: 'https://x.example/', target: '_blank'}]", "{altKey: true}", false},
        Click{"middle_button", "[{href: 'https://x.example/', target: '_blank'}]", "{button: 1}",
              false},
        Click{"already_cancelled", "[{href: 'https://x.example/', target: '_blank'}]",
              "{defaultPrevented: true}", false},
        Click{"ftp", "[{href: 'ftp://x.example/', target: '_blank'}]", "{}", false},
        Click{"javascript", "[{href: 'javascript:alert(1)', target: '_blank'}]", "{}", false},
        Click{"first_anchor_without_href",
              "[{href: '', target: '_blank'}, {href: 'https://x.example/', target: '_blank'}]",
              "{}", false},
        Click{"span_inside_anchor", "[{nodeName: 'SPAN'}, {href: 'tel:+4912', target: '_blank'}]",
              "{}", true}));

}  // namespace
}  // namespace shell

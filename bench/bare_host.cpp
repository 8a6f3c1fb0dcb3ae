// The benchmark's second peer: what a developer writes by hand on WebKitGTK without a framework.
// One window, maximized like Pellary's main window, showing the page given as the argument, and a
// one-function page bridge of the common hand-made kind: the page posts a message without reply,
// and the host answers by evaluating a script that settles the call's promise.
//   bare_host URL
// The bridge knows one command, "plugin:app|version", answered with "1.0.0"; any other command is
// refused, so pages written for Pellary run (the benchmark's round-trip fixture, the demo page).

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr const char* HANDLER = "bareHost";
constexpr std::string_view VERSION_COMMAND = "plugin:app|version";
constexpr std::string_view VERSION = "1.0.0";
// A page message larger than this is dropped unread.
constexpr std::size_t MAX_MESSAGE_BYTES = 64 * 1024;
// Ids are made by the page's counter; beyond this they would no longer be exact in JavaScript.
constexpr std::uint64_t MAX_CALL_ID = (std::uint64_t{1} << 53) - 1;

// The page side: invoke(cmd, args) posts {id, cmd, args} and keeps the promise until the host
// evaluates __SHELL_IPC__.settle(id, ok, value). Only the top frame gets it.
constexpr const char* PAGE_SCRIPT = R"js((function () {
  var channel = window.webkit && window.webkit.messageHandlers &&
                window.webkit.messageHandlers.bareHost;
  if (!channel || window.__SHELL_IPC__) return;
  var pending = new Map();
  var next = 1;
  var ipc = {
    invoke: function (cmd, args) {
      return new Promise(function (resolve, reject) {
        var id = next++;
        pending.set(id, { resolve: resolve, reject: reject });
        channel.postMessage(JSON.stringify({ id: id, cmd: String(cmd), args: args || {} }));
      });
    },
    settle: function (id, ok, value) {
      var call = pending.get(id);
      if (!call) return;
      pending.delete(id);
      if (ok) call.resolve(value); else call.reject(new Error(value));
    }
  };
  Object.defineProperty(window, '__SHELL_IPC__', { value: Object.freeze(ipc) });
})();)js";

struct GFreeDeleter {
  void operator()(char* text) const { g_free(text); }
};
using GText = std::unique_ptr<char, GFreeDeleter>;

struct Call {
  std::uint64_t id = 0;
  std::string command;
};

// The call in a page message, or nothing for a message that is not a well-formed call.
std::optional<Call> parse_call(std::string_view text) {
  if (text.size() > MAX_MESSAGE_BYTES) return std::nullopt;
  nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
  if (!message.is_object()) return std::nullopt;
  auto id = message.find("id");
  auto command = message.find("cmd");
  if (id == message.end() || !id->is_number_unsigned() || command == message.end() ||
      !command->is_string())
    return std::nullopt;
  auto value = id->get<std::uint64_t>();
  if (value == 0 || value > MAX_CALL_ID) return std::nullopt;
  return Call{value, command->get<std::string>()};
}

void settle(WebKitWebView* view, const Call& call) {
  const bool known = call.command == VERSION_COMMAND;
  const std::string value =
      nlohmann::json(known ? std::string(VERSION) : "unknown command: " + call.command).dump();
  const std::string script = "window.__SHELL_IPC__.settle(" + std::to_string(call.id) + "," +
                             (known ? "true" : "false") + "," + value + ")";
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer view) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  GText text(jsc_value_to_string(value));
  if (!text) return;
  if (auto call = parse_call(text.get())) settle(WEBKIT_WEB_VIEW(view), *call);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: bare_host URL\n");
    return 2;
  }

  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  WebKitUserScript* script =
      webkit_user_script_new(PAGE_SCRIPT, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);

  // The view holds the manager from here on.
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(manager);
  g_object_unref(manager);
  const std::string signal = std::string("script-message-received::") + HANDLER;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_message), view);
  if (!webkit_user_content_manager_register_script_message_handler(manager, HANDLER)) {
    std::fprintf(stderr, "bare_host: cannot register the page channel\n");
    return 1;
  }

  // The same size rules as Pellary's main window: a default size, a minimum, then maximized.
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare host");
  gtk_window_set_default_size(GTK_WINDOW(window), 1366, 820);
  gtk_widget_set_size_request(view, 960, 600);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_window_maximize(GTK_WINDOW(window));
  gtk_widget_show_all(window);

  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_main();
  return 0;
}

#include "shell/backend/gtk/page_channel.h"

#include <string>
#include <thread>

#include "shell/backend/gtk/main_loop.h"
#include "shell/runtime/page_bridge.h"
#include "shell/web/url.h"

namespace shell::gtk {

namespace {

const std::string& handler_name() {
  static const std::string name(kMessageHandlerName);
  return name;
}

// Runs on the main thread. The pending entry is taken out first, so a call answers at most once,
// and a window that is gone (or going) answers nothing.
void deliver_reply(const std::weak_ptr<WindowState>& weak_state, std::uint64_t id,
                   const std::string& body) {
  auto state = weak_state.lock();
  if (!state) return;
  auto entry = state->pending_replies.find(id);
  if (entry == state->pending_replies.end()) return;  // answered already
  PendingReply pending = std::move(entry->second);
  state->pending_replies.erase(entry);
  if (!state->window) return;
  if (pending.message) {
    BytesHandle bytes(g_bytes_new(body.data(), body.size()));
    GVariant* text = g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, bytes.get(), TRUE);
    webkit_user_message_send_reply(pending.message.get(),
                                   webkit_user_message_new(handler_name().c_str(), text));
    return;
  }
  ObjectHandle<JSCValue> value(jsc_value_new_string(pending.context.get(), body.c_str()));
  webkit_script_message_reply_return_value(pending.reply.get(), value.get());
}

// Lets go of a call's pending entry on the main thread. Runs when the last copy of the call's
// reply is gone: a call that the shell dropped, or that nobody can answer any more, keeps nothing.
void release_pending(const std::weak_ptr<WindowState>& weak_state, std::uint64_t id) {
  if (auto state = weak_state.lock()) state->pending_replies.erase(id);
}

// Answers on the spot when called on the main thread (most commands answer before their
// handler returns), and through the main loop from any other thread.
class ReplyToPage {
 public:
  ReplyToPage(std::weak_ptr<WindowState> state, std::uint64_t id)
      : state_(std::move(state)), id_(id), main_thread_(std::this_thread::get_id()) {
    // Shared by every copy of this reply; the last copy to go releases the pending entry.
    held_ = std::shared_ptr<void>(nullptr, [state = state_, id, thread = main_thread_](void*) {
      if (std::this_thread::get_id() == thread)
        release_pending(state, id);
      else
        post_to_main_loop([state, id] { release_pending(state, id); });
    });
  }

  void operator()(std::string body) const {
    if (std::this_thread::get_id() == main_thread_) {
      deliver_reply(state_, id_, body);
      return;
    }
    // The task holds the reply too, so the pending entry outlives the answer on its way.
    post_to_main_loop([state = state_, id = id_, body = std::move(body), held = held_] {
      deliver_reply(state, id, body);
    });
  }

 private:
  std::weak_ptr<WindowState> state_;
  std::uint64_t id_;
  std::thread::id main_thread_;
  std::shared_ptr<void> held_;
};

// The string's length in UTF-16 units, read without copying the string out of the engine.
double string_length(JSCValue* value) {
  JSCContext* context = jsc_value_get_context(value);
  ObjectHandle<JSCValue> measure(
      jsc_context_evaluate(context, "(function (text) { return text.length; })", -1));
  ObjectHandle<JSCValue> length(
      jsc_value_function_call(measure.get(), JSC_TYPE_VALUE, value, G_TYPE_NONE));
  return length && jsc_value_is_number(length.get()) ? jsc_value_to_double(length.get()) : 0;
}

// Hands a kept call to the shell. WebKit names no sender: the committed page is the sender.
void pass_to_shell(const std::shared_ptr<WindowState>& state, std::uint64_t id, std::string body) {
  PageMessage message{state->spec.label, state->spec.label, {}, std::move(body)};
  auto callbacks = state->callbacks;  // the callback may destroy the window and this state
  if (callbacks->on_page_message)
    callbacks->on_page_message(std::move(message), ReplyToPage(state, id));
  else
    state->pending_replies.erase(id);
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
  auto state = static_cast<WindowState*>(data)->shared_from_this();
  if (!jsc_value_is_string(value)) {
    webkit_script_message_reply_return_error_message(reply, "the message must be a string");
    return TRUE;
  }
  // Longer than the shell takes even before its key could be looked at: the shell's own script
  // never posts such a message, so it is dropped unread and unanswered.
  if (string_length(value) > static_cast<double>(kMaxPageMessageBytes)) return TRUE;

  const std::uint64_t id = state->next_reply_id++;
  state->pending_replies.emplace(
      id, PendingReply{ScriptReplyHandle(webkit_script_message_reply_ref(reply)),
                       ref_object(jsc_value_get_context(value)),
                       {}});
  CharsHandle body(jsc_value_to_string(value));
  pass_to_shell(state, id, body.get());
  return TRUE;
}

// A page message from the web-process module: the text as bytes, replied to with bytes. Other
// user messages are not the channel's.
gboolean on_user_message(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
  const char* name = webkit_user_message_get_name(message);
  if (!name || handler_name() != name) return FALSE;
  auto state = static_cast<WindowState*>(data)->shared_from_this();
  GVariant* parameters = webkit_user_message_get_parameters(message);
  // Not the module's shape, or longer than the shell takes: dropped unread and unanswered.
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE_BYTESTRING)) return TRUE;
  gsize length = 0;
  const auto* text = static_cast<const char*>(g_variant_get_fixed_array(parameters, &length, 1));
  if (length > kMaxPageMessageBytes) return TRUE;

  const std::uint64_t id = state->next_reply_id++;
  state->pending_replies.emplace(id, PendingReply{{}, {}, ref_object(message)});
  pass_to_shell(state, id, std::string(text ? text : "", length));
  return TRUE;
}

// Tells the shell the web view's address when it is news, as the kind of change given.
void report_address(WindowState& state, WindowEvent::Kind kind) {
  const char* uri = webkit_web_view_get_uri(state.web_view.get());
  const std::string text = uri ? uri : "";
  if (kind == WindowEvent::Kind::AddressChanged && text == state.committed_text) return;
  state.committed_text = text;
  state.committed_address.reset();
  if (auto url = web::Url::parse(text)) state.committed_address = std::move(*url);
  WindowEvent event{kind};
  event.address = state.committed_address;
  auto keep = state.shared_from_this();  // the report may destroy the window
  keep->report(event);
}

// The page channel talks to one document at a time: the shell hears when it is replaced. While a
// load is on its way the web view's address is the one asked for, not the shown document's.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* state = static_cast<WindowState*>(data);
  if (event == WEBKIT_LOAD_STARTED) state->load_provisional = true;
  if (event == WEBKIT_LOAD_FINISHED) state->load_provisional = false;
  if (event != WEBKIT_LOAD_COMMITTED) return;
  state->load_provisional = false;
  report_address(*state, WindowEvent::Kind::DocumentStarted);
}

// A history or fragment navigation changes the address of the document that stays.
void on_uri_changed(GObject*, GParamSpec*, gpointer data) {
  auto* state = static_cast<WindowState*>(data);
  if (state->load_provisional) return;
  report_address(*state, WindowEvent::Kind::AddressChanged);
}

}  // namespace

void connect_page_channel(WindowState& state) {
  webkit_user_content_manager_register_script_message_handler_with_reply(
      state.content_manager.get(), handler_name().c_str(), nullptr);
  const std::string signal = "script-message-with-reply-received::" + handler_name();
  g_signal_connect(state.content_manager.get(), signal.c_str(), G_CALLBACK(on_message), &state);
  g_signal_connect(state.web_view.get(), "load-changed", G_CALLBACK(on_load_changed), &state);
  g_signal_connect(state.web_view.get(), "notify::uri", G_CALLBACK(on_uri_changed), &state);
  g_signal_connect(state.web_view.get(), "user-message-received", G_CALLBACK(on_user_message),
                   &state);
}

void disconnect_page_channel(WindowState& state) {
  if (state.web_view) {
    g_signal_handlers_disconnect_by_func(state.web_view.get(),
                                         reinterpret_cast<gpointer>(on_load_changed), &state);
    g_signal_handlers_disconnect_by_func(state.web_view.get(),
                                         reinterpret_cast<gpointer>(on_uri_changed), &state);
    g_signal_handlers_disconnect_by_func(state.web_view.get(),
                                         reinterpret_cast<gpointer>(on_user_message), &state);
  }
  if (!state.content_manager) return;
  g_signal_handlers_disconnect_by_data(state.content_manager.get(), &state);
  webkit_user_content_manager_unregister_script_message_handler(state.content_manager.get(),
                                                                handler_name().c_str());
}

}  // namespace shell::gtk

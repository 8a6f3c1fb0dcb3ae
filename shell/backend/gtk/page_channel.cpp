#include "shell/backend/gtk/page_channel.h"

#include <string>

#include "shell/backend/gtk/main_loop.h"
#include "shell/page_bridge.h"

namespace shell::gtk {

namespace {

const std::string& handler_name() {
  static const std::string name(kMessageHandlerName);
  return name;
}

void deliver_reply(const std::weak_ptr<WindowState>& weak_state, std::uint64_t id,
                   const std::string& body) {
  auto state = weak_state.lock();
  if (!state) return;
  auto entry = state->pending_replies.find(id);
  if (entry == state->pending_replies.end()) return;  // answered already
  PendingReply pending = std::move(entry->second);
  state->pending_replies.erase(entry);
  ObjectHandle<JSCValue> value(jsc_value_new_string(pending.context.get(), body.c_str()));
  webkit_script_message_reply_return_value(pending.reply.get(), value.get());
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
  auto state = static_cast<WindowState*>(data)->shared_from_this();
  if (!jsc_value_is_string(value)) {
    webkit_script_message_reply_return_error_message(reply, "the message must be a string");
    return TRUE;
  }
  CharsHandle body(jsc_value_to_string(value));
  const std::uint64_t id = state->next_reply_id++;
  PendingReply pending{ScriptReplyHandle(webkit_script_message_reply_ref(reply)),
                       ref_object(jsc_value_get_context(value))};
  state->pending_replies.emplace(id, std::move(pending));

  const char* uri = webkit_web_view_get_uri(state->web_view.get());
  PageMessage message{state->spec.label, state->spec.label, uri ? uri : "", body.get()};
  std::weak_ptr<WindowState> weak_state = state;
  PageReply answer = [weak_state, id](std::string reply_body) {
    post_to_main_loop(
        [weak_state, id, body = std::move(reply_body)] { deliver_reply(weak_state, id, body); });
  };
  auto callbacks = state->callbacks;
  if (callbacks->on_page_message) callbacks->on_page_message(std::move(message), std::move(answer));
  return TRUE;
}

}  // namespace

void connect_page_channel(WindowState& state) {
  webkit_user_content_manager_register_script_message_handler_with_reply(
      state.content_manager.get(), handler_name().c_str(), nullptr);
  const std::string signal = "script-message-with-reply-received::" + handler_name();
  g_signal_connect(state.content_manager.get(), signal.c_str(), G_CALLBACK(on_message), &state);
}

void disconnect_page_channel(WindowState& state) {
  if (!state.content_manager) return;
  g_signal_handlers_disconnect_by_data(state.content_manager.get(), &state);
  webkit_user_content_manager_unregister_script_message_handler(state.content_manager.get(),
                                                                handler_name().c_str());
}

}  // namespace shell::gtk

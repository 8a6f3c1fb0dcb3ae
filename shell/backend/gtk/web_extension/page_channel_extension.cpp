// Runs inside WebKit's web process. Gives the top-level document of each page one function that
// carries a page message to the shell as a user message and settles the call with the shell's
// reply, so the shell's own process runs no script engine for page messages. Frames get nothing.
//
// The shell passes "(sts)" at start-up: the message name, the largest message in bytes, and the
// name of the document's function. Without it the module does nothing and pages keep the script
// message handler.
#include <webkit2/webkit-web-extension.h>

#include <cstdint>
#include <memory>
#include <string>

#include "shell/backend/gtk/glib_handles.h"

namespace {

using shell::gtk::BytesHandle;
using shell::gtk::ErrorHandle;
using shell::gtk::ObjectHandle;
using shell::gtk::ref_object;

struct Channel {
  WebKitWebExtension* extension = nullptr;
  std::string message_name;
  std::uint64_t max_bytes = 0;
  std::string function_name;
};

// What one document's function needs: the page is looked up by id, so a page that is gone
// answers nothing.
struct PageLink {
  const Channel* channel;
  std::uint64_t page_id;
};

// A call on its way: the functions that settle it.
struct PendingCall {
  ObjectHandle<JSCValue> resolve;
  ObjectHandle<JSCValue> reject;
};

void call_with(JSCValue* function, JSCValue* argument) {
  const ObjectHandle<JSCValue> result(
      jsc_value_function_call(function, JSC_TYPE_VALUE, argument, G_TYPE_NONE));
  // A page's handler that throws is the page's business, not the next call's.
  jsc_context_clear_exception(jsc_value_get_context(function));
}

void reject_with(JSCValue* reject, const char* text) {
  const ObjectHandle<JSCValue> reason(jsc_value_new_string(jsc_value_get_context(reject), text));
  call_with(reject, reason.get());
}

void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingCall> call(static_cast<PendingCall*>(data));
  ErrorHandle error;
  const ObjectHandle<WebKitUserMessage> reply(
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, error.put()));
  GVariant* parameters = reply ? webkit_user_message_get_parameters(reply.get()) : nullptr;
  if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_BYTESTRING)) {
    const BytesHandle bytes(g_variant_get_data_as_bytes(parameters));
    const ObjectHandle<JSCValue> text(
        jsc_value_new_string_from_bytes(jsc_value_get_context(call->resolve.get()), bytes.get()));
    call_with(call->resolve.get(), text.get());
  } else {
    // A call the shell dropped, or a shell that is gone: the same answer either way.
    reject_with(call->reject.get(), "no reply from the shell");
  }
}

// The document's function: (body, resolve, reject). The body goes out as UTF-8 bytes, unread.
void send_page_message(JSCValue* body, JSCValue* resolve, JSCValue* reject, gpointer data) {
  const auto* link = static_cast<const PageLink*>(data);
  if (!jsc_value_is_function(resolve) || !jsc_value_is_function(reject)) return;
  if (!jsc_value_is_string(body)) {
    reject_with(reject, "the message must be a string");
    return;
  }
  BytesHandle bytes(jsc_value_to_string_as_bytes(body));
  if (g_bytes_get_size(bytes.get()) > link->channel->max_bytes) {
    reject_with(reject, "the message is too large");
    return;
  }
  WebKitWebPage* page = webkit_web_extension_get_page(link->channel->extension, link->page_id);
  if (!page) {
    reject_with(reject, "the page is gone");
    return;
  }
  // The variant takes a reference of its own to the bytes.
  GVariant* parameters = g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, bytes.get(), TRUE);
  bytes.reset();
  auto* call = new PendingCall{ref_object(resolve), ref_object(reject)};
  webkit_web_page_send_message_to_view(
      page, webkit_user_message_new(link->channel->message_name.c_str(), parameters), nullptr,
      on_reply, call);
}

void delete_link(gpointer data) {
  delete static_cast<PageLink*>(data);
}

// Each new document of a page's main frame gets the function, before any of its scripts run; the
// shell's page script takes it and removes it from the window.
void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer data) {
  if (!webkit_frame_is_main_frame(frame)) return;
  const auto* channel = static_cast<const Channel*>(data);
  const ObjectHandle<JSCContext> context(
      webkit_frame_get_js_context_for_script_world(frame, world));
  const ObjectHandle<JSCValue> function(
      jsc_value_new_function(context.get(), nullptr, G_CALLBACK(send_page_message),
                             new PageLink{channel, webkit_web_page_get_id(page)}, delete_link,
                             G_TYPE_NONE, 3, JSC_TYPE_VALUE, JSC_TYPE_VALUE, JSC_TYPE_VALUE));
  const ObjectHandle<JSCValue> global(jsc_context_get_global_object(context.get()));
  jsc_value_object_define_property_data(global.get(), channel->function_name.c_str(),
                                        JSC_VALUE_PROPERTY_CONFIGURABLE, function.get());
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension* extension, const GVariant* user_data) {
  auto* data = const_cast<GVariant*>(user_data);
  if (!data || !g_variant_is_of_type(data, G_VARIANT_TYPE("(sts)"))) return;
  const char* message_name = nullptr;
  guint64 max_bytes = 0;
  const char* function_name = nullptr;
  g_variant_get(data, "(&st&s)", &message_name, &max_bytes, &function_name);
  // Lives as long as the web process: WebKit never unloads the module.
  auto* channel = new Channel{extension, message_name, max_bytes, function_name};
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), channel);
}

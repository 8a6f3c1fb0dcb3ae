// What a window's signal handlers share: the native objects, the shell's callbacks and the state
// that GTK reports only through events. Lives as long as the window object or an event in flight.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "shell/backend/backend.h"
#include "shell/backend/gtk/glib_handles.h"
#include "shell/backend/gtk/navigation_starts.h"

namespace shell::gtk {

namespace detail {
inline void destroy_widget(GtkWidget* widget) {
  gtk_widget_destroy(widget);
}
inline void unref_filter(WebKitUserContentFilter* filter) {
  webkit_user_content_filter_unref(filter);
}
inline void unref_reply(WebKitScriptMessageReply* reply) {
  webkit_script_message_reply_unref(reply);
}
inline void destroy_source(GSource* source) {
  g_source_destroy(source);
  g_source_unref(source);
}
}  // namespace detail

// A top-level window: destroyed (not unreferenced) when released.
using ToplevelHandle = GlibHandle<GtkWidget, detail::destroy_widget>;
using FilterHandle = GlibHandle<WebKitUserContentFilter, detail::unref_filter>;
using ScriptReplyHandle = GlibHandle<WebKitScriptMessageReply, detail::unref_reply>;
// A main-loop source that no longer runs once released.
using StallTimerHandle = GlibHandle<GSource, detail::destroy_source>;

// A call that came through the script message handler (reply and context) or as a user message
// from the web-process module (message).
struct PendingReply {
  ScriptReplyHandle reply;
  ObjectHandle<JSCContext> context;
  ObjectHandle<WebKitUserMessage> message;
};

struct WindowState : std::enable_shared_from_this<WindowState> {
  WebviewWindowSpec spec;
  // Shared so that a handler can keep them alive while a callback destroys the window.
  std::shared_ptr<const WindowCallbacks> callbacks;

  ToplevelHandle window;  // empty once the native window is gone
  ObjectHandle<WebKitWebView> web_view;
  ObjectHandle<WebKitUserContentManager> content_manager;

  // Top-level navigation guard.
  FilterHandle top_frame_filter;  // installed while no exemption is running
  bool no_filter = false;         // none could be made: only trusted pages load, nothing is asked
  std::filesystem::path private_filter_folder;  // the filter's folder when the cache was unusable
  std::string address_to_load;                  // loaded once the filter is in place
  std::string redirect_target;  // the last redirect that the policy decision reported
  bool exemption_running = false;
  RecentNavigationStarts navigation_starts;
  bool unclear_start_asked = false;  // this document already had its one start of unknown origin
  bool reloading_after_crash = false;

  // The top-level address last reported to the shell, and whether a load has started that has
  // not committed yet (its address is not the document's).
  std::optional<web::Url> committed_address;
  std::string committed_text;
  bool load_provisional = false;

  // A first load handed to a new web process that never took it on (see stalled_load.h).
  StallTimerHandle stall_timer;
  bool stall_retried = false;

  // Page messages waiting for the shell's reply.
  std::map<std::uint64_t, PendingReply> pending_replies;
  std::uint64_t next_reply_id = 1;

  // Window-manager state known only from window-state events.
  GdkWindowState window_state_flags = static_cast<GdkWindowState>(0);
  std::optional<PhysicalSize> last_size;
  std::optional<PhysicalPosition> last_position;
  // A requested geometry, reported when it was asked for (as Windows does) and awaited from the
  // window manager: the positions and sizes it passes through on the way are not reported.
  template <class Value>
  struct Awaited {
    Value value;
    gint64 until_us;  // monotonic time; a window manager that never grants it is not waited on
  };
  std::optional<Awaited<PhysicalSize>> awaited_size;
  std::optional<Awaited<PhysicalPosition>> awaited_position;

  ~WindowState();

  void report(const WindowEvent& event);
};

}  // namespace shell::gtk

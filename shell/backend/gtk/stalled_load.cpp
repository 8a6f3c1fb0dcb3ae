#include "shell/backend/gtk/stalled_load.h"

#include <string>

namespace shell::gtk {

namespace {

// A hand-over takes well below a second; this is many times that on a loaded machine.
constexpr guint kHandOverWaitSeconds = 10;

bool shows_no_page(WindowState& state) {
  WebKitWebView* view = state.web_view.get();
  return webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view)) ==
         nullptr;
}

gboolean on_wait_over(gpointer data) {
  auto& state = *static_cast<WindowState*>(data);
  const StallTimerHandle running = std::move(state.stall_timer);  // destroyed once it returns
  WebKitWebView* view = state.web_view.get();
  if (!state.window || !state.load_provisional || !webkit_web_view_is_loading(view) ||
      state.stall_retried || !shows_no_page(state))
    return G_SOURCE_REMOVE;
  const char* uri = webkit_web_view_get_uri(view);
  const std::string address = uri ? uri : "";
  if (address.empty()) return G_SOURCE_REMOVE;
  state.stall_retried = true;  // once: a load that hangs again is not asked for forever
  state.load_provisional = true;
  webkit_web_view_load_uri(view, address.c_str());
  return G_SOURCE_REMOVE;
}

void start_waiting(WindowState& state) {
  StallTimerHandle timer(g_timeout_source_new_seconds(kHandOverWaitSeconds));
  g_source_set_callback(timer.get(), on_wait_over, &state, nullptr);
  g_source_attach(timer.get(), nullptr);
  state.stall_timer = std::move(timer);
}

// A provisional load at full progress has been handed over; any further progress, a new web
// page (the new process) or the end of the load means it was taken on.
void on_progress(GObject*, GParamSpec*, gpointer data) {
  auto& state = *static_cast<WindowState*>(data);
  WebKitWebView* view = state.web_view.get();
  const bool handed_over = webkit_web_view_get_estimated_load_progress(view) >= 1.0 &&
                           webkit_web_view_is_loading(view) && state.load_provisional;
  if (!handed_over) {
    state.stall_timer.reset();
    return;
  }
  if (!state.stall_timer && !state.stall_retried && shows_no_page(state)) start_waiting(state);
}

void on_taken_on(GObject*, GParamSpec*, gpointer data) {
  static_cast<WindowState*>(data)->stall_timer.reset();
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto& state = *static_cast<WindowState*>(data);
  if (event != WEBKIT_LOAD_COMMITTED) return;
  state.stall_timer.reset();
  state.stall_retried = false;
}

}  // namespace

void watch_for_stalled_load(WindowState& state) {
  WebKitWebView* view = state.web_view.get();
  g_signal_connect(view, "notify::estimated-load-progress", G_CALLBACK(on_progress), &state);
  g_signal_connect(view, "notify::page-id", G_CALLBACK(on_taken_on), &state);
  g_signal_connect(view, "notify::is-loading", G_CALLBACK(on_taken_on), &state);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &state);
}

}  // namespace shell::gtk

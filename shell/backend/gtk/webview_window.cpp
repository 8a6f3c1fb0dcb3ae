/*
 * Builds and drives one GTK toplevel window holding a WebKit web view. A shared WindowState is
 * reached both by the WebviewWindow handle and by every signal handler, which gets the state's raw
 * pointer as data. Handlers take a shared_ptr to the state before reporting, since a report can
 * make the shell drop its handle. Geometry requests are reported at once and then awaited: for up
 * to a second, configure events that do not match the request are kept from the shell.
 * create_webview_window checks its inputs, builds the view, window and signals, then realizes the
 * window.
 */
#include "shell/backend/gtk/webview_window.h"

#include <gdk/gdkx.h>

#include <cmath>
#include <filesystem>

#include "shell/backend/gtk/download_handler.h"
#include "shell/backend/gtk/glib_handles.h"
#include "shell/backend/gtk/monitors.h"
#include "shell/backend/gtk/page_channel.h"
#include "shell/backend/gtk/stalled_load.h"
#include "shell/backend/gtk/top_frame_guard.h"
#include "shell/backend/gtk/top_frame_rules.h"
#include "shell/backend/gtk/window_state.h"
#include "shell/backend/gtk/zoom.h"

namespace shell::gtk {

// Disconnects every handler whose data is this state, so no signal reaches freed memory. It then
// removes the private filter folder; removal errors are ignored because a destructor cannot report
// them.
WindowState::~WindowState() {
  disconnect_page_channel(*this);
  disconnect_downloads(*this);
  if (web_view) g_signal_handlers_disconnect_by_data(web_view.get(), this);
  if (window) g_signal_handlers_disconnect_by_data(window.get(), this);
  if (!private_filter_folder.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(private_filter_folder, ignored);
  }
}

// A missing on_event makes the report a no-op.
void WindowState::report(const WindowEvent& event) {
  auto keep = callbacks;  // the callback may destroy the window and this state with it
  if (keep->on_event) keep->on_event(event);
}

namespace {

Error window_gone() {
  return Error("the window has been destroyed");
}

// Physical pixels are logical pixels times GTK's integer scale factor, e.g. 800 at scale 2 gives
// 1600.
std::int32_t to_physical(int logical, int scale) {
  return logical * scale;
}
// Rounds to the nearest logical pixel, e.g. 1601 physical at scale 2 gives 800.5, rounded to 801.
int to_logical(std::int64_t physical, int scale) {
  return static_cast<int>(std::lround(static_cast<double>(physical) / scale));
}

// --- signal handlers -----------------------------------------------------------------------

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  // Takes shared ownership first, so the state outlives the report even if the shell drops its
  // handle in the callback.
  auto state = static_cast<WindowState*>(data)->shared_from_this();
  state->report({WindowEvent::Kind::CloseRequested, {}, {}});
  return TRUE;  // the shell decides and calls destroy()
}

void on_destroy(GtkWidget*, gpointer data) {
  auto state = static_cast<WindowState*>(data)->shared_from_this();
  state->window.release();  // GTK is destroying it already
  // The window handle is released and the pending replies dropped before the report, so a callback
  // that queries the window already sees it gone.
  state->pending_replies.clear();
  state->report({WindowEvent::Kind::Destroyed, {}, {}});
}

// Whether `now` is news: not the last value, and not a step towards an awaited value.
template <class Value>
bool settle(std::optional<WindowState::Awaited<Value>>& awaited, std::optional<Value>& last,
            const Value& now) {
  // Example: after set_inner_size asks for 800x600, a configure at 640x480 within the second
  // returns false and leaves last untouched. The 800x600 event then ends the wait and returns
  // false, since announce already reported it. A different size after the deadline ends the wait
  // and is compared with last as usual.
  if (awaited) {
    if (awaited->value == now) {
      awaited.reset();
      return false;  // reported when it was requested
    }
    if (g_get_monotonic_time() < awaited->until_us) return false;
    awaited.reset();
  }
  // With no wait pending, any value other than the last reported one counts, including the first
  // value while last is still empty.
  const bool changed = last != now;
  last = now;
  return changed;
}

// One second, in the microseconds g_get_monotonic_time counts, during which a requested geometry
// is waited for.
constexpr gint64 kAwaitGeometryUs = 1'000'000;

gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer data) {
  auto state = static_cast<WindowState*>(data)->shared_from_this();
  const int scale = gtk_widget_get_scale_factor(widget);
  // The size comes from the configure event, while the position comes from the frame extents. It
  // is therefore the outer position, the same kind set_outer_position announces.
  PhysicalSize size{static_cast<std::uint32_t>(to_physical(event->width, scale)),
                    static_cast<std::uint32_t>(to_physical(event->height, scale))};
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gtk_widget_get_window(widget), &frame);
  PhysicalPosition position{to_physical(frame.x, scale), to_physical(frame.y, scale)};
  const bool resized = settle(state->awaited_size, state->last_size, size);
  const bool moved = settle(state->awaited_position, state->last_position, position);
  if (resized) state->report({WindowEvent::Kind::Resized, size, {}});
  // Checked after the Resized report, because that report's callback may already have destroyed
  // the window.
  if (moved && state->window) state->report({WindowEvent::Kind::Moved, {}, position});
  return FALSE;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  // Only stores the flags; read_snapshot reads minimized, fullscreen and always-on-top from them.
  static_cast<WindowState*>(data)->window_state_flags = event->new_window_state;
  return FALSE;
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  auto state = static_cast<WindowState*>(data)->shared_from_this();
  state->report({WindowEvent::Kind::Focused, {}, {}});
  return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
  auto state = static_cast<WindowState*>(data)->shared_from_this();
  state->report({WindowEvent::Kind::Unfocused, {}, {}});
  return FALSE;
}

void apply_zoom(WindowState& state, ZoomStep step) {
  WebKitWebView* view = state.web_view.get();
  webkit_web_view_set_zoom_level(view, next_zoom_level(webkit_web_view_get_zoom_level(view), step));
}

gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
  // Returns TRUE, keeping the key from the web view, only when zoom_step_for_key recognises it;
  // other keys pass on unchanged.
  auto step = zoom_step_for_key(event->keyval, event->state);
  if (!step) return FALSE;
  apply_zoom(*static_cast<WindowState*>(data), *step);
  return TRUE;
}

gboolean on_scroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
  // Modifiers outside GTK's default accelerator mask are ignored, and Ctrl must be the only one
  // left, so Ctrl with Shift does not zoom.
  if ((event->state & gtk_accelerator_get_default_mod_mask()) != GDK_CONTROL_MASK) return FALSE;
  double delta = 0;
  if (event->direction == GDK_SCROLL_UP) delta = -1;
  if (event->direction == GDK_SCROLL_DOWN) delta = 1;
  // A smooth scroll uses its vertical delta, so a purely horizontal one (delta_y of 0) falls
  // through unhandled. Scrolling up zooms in.
  if (event->direction == GDK_SCROLL_SMOOTH) delta = event->delta_y;
  if (delta == 0) return FALSE;
  apply_zoom(*static_cast<WindowState*>(data), delta < 0 ? ZoomStep::In : ZoomStep::Out);
  return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;  // new-window requests open nothing
}

// A crashed or killed web process leaves an empty view: the page comes back on its own.
void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                               gpointer data) {
  // A termination requested through the API is not a crash and is left alone.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  recover_crashed_page(*static_cast<WindowState*>(data)->shared_from_this());
}

void on_page_loaded(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // Only a finished load clears reloading_after_crash; a failed or stalled load leaves it as it
  // was.
  if (event == WEBKIT_LOAD_FINISHED) static_cast<WindowState*>(data)->reloading_after_crash = false;
}

// --- building ------------------------------------------------------------------------------

std::expected<ObjectHandle<GdkPixbuf>, Error> pixbuf_from_icon(const IconImage& icon) {
  // Computed in 64 bits so width*height*4 cannot overflow; e.g. a 16x16 icon must bring exactly
  // 1024 RGBA bytes. The 4096 cap keeps width*4 within an int for the row stride.
  const std::uint64_t expected_bytes = std::uint64_t{icon.width} * icon.height * 4;
  if (icon.width == 0 || icon.height == 0 || icon.width > 4096 || icon.height > 4096 ||
      icon.rgba.size() != expected_bytes)
    return std::unexpected(Error("the window icon's pixel data does not match its size"));
  // g_bytes_new copies the pixels, so the pixbuf does not depend on the spec's vector after this
  // returns.
  BytesHandle bytes(g_bytes_new(icon.rgba.data(), icon.rgba.size()));
  return ObjectHandle<GdkPixbuf>(gdk_pixbuf_new_from_bytes(
      bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
      static_cast<int>(icon.height), static_cast<int>(icon.width * 4)));
}

void add_init_scripts(WebKitUserContentManager* manager, const std::vector<std::string>& scripts) {
  for (const std::string& source : scripts) {
    // Each script runs in the top frame only, at document start, before the page's own scripts.
    // The manager keeps its own reference, so this one is dropped.
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
  }
}

ObjectHandle<WebKitWebView> make_web_view(WebKitWebContext* context,
                                          WebKitUserContentManager* manager) {
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", manager, nullptr));
  g_object_ref_sink(view);  // keep it until the state goes, beyond the widget's destruction
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  // Media may play without a user gesture, while page scripts cannot open windows by themselves.
  webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  return ObjectHandle<WebKitWebView>(view);
}

// --- reading and changing the window -------------------------------------------------------

GtkWindow* toplevel(const WindowState& state) {
  // Null once the window is destroyed; this is the test most operations below use to refuse work.
  return state.window ? GTK_WINDOW(state.window.get()) : nullptr;
}

PhysicalSize physical_size(GtkWindow* window, int width, int height) {
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
  // Negative sizes are clamped to 0 before scaling, so the unsigned cast cannot wrap.
  return {static_cast<std::uint32_t>(std::max(0, width) * scale),
          static_cast<std::uint32_t>(std::max(0, height) * scale)};
}

PhysicalPosition physical_position(GtkWindow* window, int x, int y) {
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
  return {to_physical(x, scale), to_physical(y, scale)};
}

// The window as it is now; the window manager's flags are the ones its last event reported.
WindowSnapshot read_snapshot(const WindowState& state, GtkWindow* window) {
  GtkWidget* widget = GTK_WIDGET(window);
  WindowSnapshot now;
  const char* title = gtk_window_get_title(window);
  now.title = title ? title : "";
  int width = 0, height = 0;
  gtk_window_get_size(window, &width, &height);
  // gtk_window_get_size measures without decorations, so this is the inner size.
  now.inner_size = physical_size(window, width, height);
  // Realized when it was built, so it has its native window while it lives.
  if (GdkWindow* native = gtk_widget_get_window(widget)) {
    int x = 0, y = 0;
    // The origin is the client area's top-left on screen; the frame extents include the
    // decorations and give the outer rectangle.
    gdk_window_get_origin(native, &x, &y);
    now.inner_position = physical_position(window, x, y);
    GdkRectangle frame{};
    gdk_window_get_frame_extents(native, &frame);
    now.outer_size = physical_size(window, frame.width, frame.height);
    now.outer_position = physical_position(window, frame.x, frame.y);
    GdkDisplay* display = gtk_widget_get_display(widget);
    // The monitor is filled in only when GDK finds one for the window; otherwise it keeps its
    // default.
    if (GdkMonitor* monitor = gdk_display_get_monitor_at_window(display, native))
      now.monitor = describe_monitor(display, monitor);
  }
  // GTK scales by whole numbers, so this is always an integer stored as a double.
  now.scale_factor = static_cast<double>(gtk_widget_get_scale_factor(widget));
  now.maximized = gtk_window_is_maximized(window);
  now.visible = gtk_widget_get_visible(widget);
  now.decorated = gtk_window_get_decorated(window);
  now.focused = gtk_window_is_active(window);
  now.resizable = gtk_window_get_resizable(window);
  now.minimized = (state.window_state_flags & GDK_WINDOW_STATE_ICONIFIED) != 0;
  now.fullscreen = (state.window_state_flags & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  now.always_on_top = (state.window_state_flags & GDK_WINDOW_STATE_ABOVE) != 0;
  return now;
}

// Reports a requested geometry at once and awaits it from the window manager.
template <class Value>
void announce(const std::shared_ptr<WindowState>& state,
              std::optional<WindowState::Awaited<Value>>& awaited, std::optional<Value>& last,
              const Value& value, const WindowEvent& event) {
  // The wait is set even when the value equals the last one, so the window manager's intermediate
  // configures are held back either way. Example: asking for 800x600 while last is 800x600 reports
  // nothing but still waits.
  awaited = WindowState::Awaited<Value>{value, g_get_monotonic_time() + kAwaitGeometryUs};
  if (last == value) return;
  last = value;
  // The copy keeps the state alive through the report, whose callback may release the shared_ptr
  // the caller passed in.
  auto keep = state;
  keep->report(event);
}

template <class Operation>
std::expected<void, Error> with_window(const WindowState& state, Operation operation) {
  // The operation runs only while the toplevel exists; otherwise nothing is done and the
  // window-gone error is returned.
  GtkWindow* window = toplevel(state);
  if (!window) return std::unexpected(window_gone());
  operation(window);
  return {};
}

// A real X server time lets the window manager accept the request to raise and focus.
guint32 user_time(GtkWindow* window) {
  // Uses the current event's time when there is one. Without an event, on X11 it asks the server
  // for its time; other backends get GDK_CURRENT_TIME.
  guint32 time = gtk_get_current_event_time();
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
  if (time == GDK_CURRENT_TIME && native && GDK_IS_X11_WINDOW(native))
    time = gdk_x11_get_server_time(native);
  return time;
}

void connect_window_signals(WindowState& state) {
  GtkWidget* window = state.window.get();
  // Every handler gets the raw state pointer as data, which is what both destructors disconnect
  // by.
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), &state);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), &state);
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), &state);
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), &state);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_in), &state);
  g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus_out), &state);
  g_signal_connect(state.web_view.get(), "create", G_CALLBACK(on_create), &state);
  g_signal_connect(state.web_view.get(), "web-process-terminated",
                   G_CALLBACK(on_web_process_terminated), &state);
  g_signal_connect(state.web_view.get(), "load-changed", G_CALLBACK(on_page_loaded), &state);
  if (state.spec.zoom_hotkeys) {
    // Before the web view sees the keys, so the page cannot swallow them.
    g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_press), &state);
    // The web view must ask for scroll events, smooth ones included, or GTK does not deliver them
    // to the scroll handler.
    gtk_widget_add_events(GTK_WIDGET(state.web_view.get()),
                          GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
    g_signal_connect(state.web_view.get(), "scroll-event", G_CALLBACK(on_scroll), &state);
  }
}

}  // namespace

WebviewWindow::WebviewWindow(std::shared_ptr<WindowState> state) : state_(std::move(state)) {}

WebviewWindow::~WebviewWindow() {
  // The shell is letting go: no more events, then the native window goes.
  disconnect_page_channel(*state_);
  disconnect_downloads(*state_);
  // Stops the stall timer so it cannot fire for a window that is being torn down.
  state_->stall_timer.reset();
  if (state_->web_view) g_signal_handlers_disconnect_by_data(state_->web_view.get(), state_.get());
  if (state_->window) g_signal_handlers_disconnect_by_data(state_->window.get(), state_.get());
  // The native window is destroyed only after the handlers are gone, so a shell that let go gets
  // no Destroyed event.
  state_->window.reset();
}

std::expected<WindowSnapshot, Error> WebviewWindow::snapshot() const {
  GtkWindow* window = toplevel(*state_);
  if (!window) return std::unexpected(window_gone());
  return read_snapshot(*state_, window);
}

std::expected<void, Error> WebviewWindow::set_inner_size(PhysicalSize size) {
  GtkWindow* window = toplevel(*state_);
  if (!window) return std::unexpected(window_gone());
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
  // Converts to logical pixels first; e.g. 1601x1200 at scale 2 gives 801x600. A size that rounds
  // to 0, such as 1 physical pixel at scale 3, is refused.
  const int width = to_logical(size.width, scale);
  const int height = to_logical(size.height, scale);
  if (width <= 0 || height <= 0) return std::unexpected(Error("the size must not be empty"));
  // Unmaximizes first so the resize takes effect.
  if (gtk_window_is_maximized(window)) gtk_window_unmaximize(window);
  gtk_window_resize(window, width, height);
  // What the window will be: its minimum size applies.
  int min_width = 0, min_height = 0;
  gtk_widget_get_size_request(GTK_WIDGET(state_->web_view.get()), &min_width, &min_height);
  // Example: asking for 300x200 with a 400x300 minimum announces 400x300 in physical pixels, the
  // size the window can actually reach.
  const PhysicalSize granted =
      physical_size(window, std::max(width, min_width), std::max(height, min_height));
  announce(state_, state_->awaited_size, state_->last_size, granted,
           WindowEvent{WindowEvent::Kind::Resized, granted, {}});
  return {};
}

std::expected<void, Error> WebviewWindow::set_outer_position(PhysicalPosition position) {
  GtkWindow* window = toplevel(*state_);
  if (!window) return std::unexpected(window_gone());
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
  if (gtk_window_is_maximized(window)) gtk_window_unmaximize(window);
  const int x = to_logical(position.x, scale);
  const int y = to_logical(position.y, scale);
  gtk_window_move(window, x, y);
  // The rounded logical position is scaled back before it is announced, so x 1001 at scale 2 moves
  // to 501 and is announced as 1002.
  const PhysicalPosition granted = physical_position(window, x, y);
  announce(state_, state_->awaited_position, state_->last_position, granted,
           WindowEvent{WindowEvent::Kind::Moved, {}, granted});
  return {};
}

std::expected<void, Error> WebviewWindow::set_decorations(bool decorated) {
  return with_window(*state_,
                     [&](GtkWindow* window) { gtk_window_set_decorated(window, decorated); });
}

std::expected<void, Error> WebviewWindow::set_fullscreen(bool fullscreen) {
  return with_window(*state_, [&](GtkWindow* window) {
    if (fullscreen) {
      gtk_window_fullscreen(window);
    } else {
      gtk_window_unfullscreen(window);
    }
  });
}

std::expected<void, Error> WebviewWindow::maximize() {
  return with_window(*state_, [](GtkWindow* window) { gtk_window_maximize(window); });
}

std::expected<void, Error> WebviewWindow::unmaximize() {
  return with_window(*state_, [](GtkWindow* window) { gtk_window_unmaximize(window); });
}

std::expected<void, Error> WebviewWindow::unminimize() {
  return with_window(*state_, [](GtkWindow* window) {
    gtk_window_deiconify(window);
    // Presenting with a real user time asks the window manager to raise and focus the restored
    // window as well.
    gtk_window_present_with_time(window, user_time(window));
  });
}

std::expected<void, Error> WebviewWindow::show() {
  return with_window(*state_, [](GtkWindow* window) { gtk_widget_show(GTK_WIDGET(window)); });
}

std::expected<void, Error> WebviewWindow::set_focus() {
  return with_window(
      *state_, [](GtkWindow* window) { gtk_window_present_with_time(window, user_time(window)); });
}

std::expected<void, Error> WebviewWindow::evaluate_script(const std::string& script) {
  // Only the window is checked, since the web view handle outlives it. The script runs without its
  // result being waited for or read.
  if (!state_->window) return std::unexpected(window_gone());
  webkit_web_view_evaluate_javascript(state_->web_view.get(), script.c_str(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
  return {};
}

std::expected<void, Error> WebviewWindow::minimize() {
  return with_window(*state_, [](GtkWindow* window) { gtk_window_iconify(window); });
}

std::expected<void, Error> WebviewWindow::hide() {
  return with_window(*state_, [](GtkWindow* window) { gtk_widget_hide(GTK_WIDGET(window)); });
}

std::expected<void, Error> WebviewWindow::destroy() {
  if (!state_->window) return std::unexpected(window_gone());
  // The destroy handler reports Destroyed; the state must outlive that report.
  auto keep = state_;
  // Resetting the handle lets GTK destroy the window, and on_destroy then reports Destroyed while
  // this call still holds the state.
  keep->window.reset();
  return {};
}

std::string WebviewWindow::current_address() const {
  if (!state_->web_view) return {};
  const char* uri = webkit_web_view_get_uri(state_->web_view.get());
  // Before the web view has an address, for instance while a guarded page waits for its filter,
  // the address the window is meant to load is returned.
  if (uri && *uri) return uri;
  return state_->address_to_load;
}

std::expected<std::unique_ptr<WebviewWindow>, Error> create_webview_window(
    WebKitWebContext* context, WebKitUserContentFilterStore* filter_store, WebviewWindowSpec spec,
    WindowCallbacks callbacks) {
  // The icon, the origins and the size are checked before anything is built, so those failures
  // leave no window behind.
  ObjectHandle<GdkPixbuf> icon;
  if (spec.icon) {
    auto pixbuf = pixbuf_from_icon(*spec.icon);
    if (!pixbuf) return std::unexpected(pixbuf.error());
    icon = std::move(*pixbuf);
  }
  std::string rules;
  // Rules are made only for a window with a navigation handler; otherwise rules stays empty.
  if (spec.on_navigation) {
    auto made = top_frame_rules(spec.trusted_origins);
    if (!made) return std::unexpected(made.error());
    rules = std::move(*made);
  }
  if (spec.inner_size.width < 1 || spec.inner_size.height < 1)
    return std::unexpected(Error("the window size must not be empty"));

  auto state = std::make_shared<WindowState>();
  state->spec = std::move(spec);
  // The callbacks live in their own shared object, so report can keep them alive past the state.
  state->callbacks = std::make_shared<const WindowCallbacks>(std::move(callbacks));
  state->content_manager =
      ObjectHandle<WebKitUserContentManager>(webkit_user_content_manager_new());
  add_init_scripts(state->content_manager.get(), state->spec.init_scripts);
  state->web_view = make_web_view(context, state->content_manager.get());
  if (!state->web_view) return std::unexpected(Error("cannot create the web view"));
  // A guarded page waits for its filter: WebKit reads or compiles it on a thread of its own
  // while the window is built.
  const bool guarded = static_cast<bool>(state->spec.on_navigation);
  if (guarded) start_top_frame_guard(*state, filter_store, rules);

  const WebviewWindowSpec& settings = state->spec;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  state->window = ToplevelHandle(window);
  gtk_window_set_title(GTK_WINDOW(window), settings.title.c_str());
  // The spec's sizes are rounded to whole logical pixels; e.g. 800.4 becomes 800.
  gtk_window_set_default_size(GTK_WINDOW(window),
                              static_cast<int>(std::lround(settings.inner_size.width)),
                              static_cast<int>(std::lround(settings.inner_size.height)));
  if (settings.min_inner_size) {
    // The web view is the whole client area, so its minimum is the window's minimum inner size.
    gtk_widget_set_size_request(GTK_WIDGET(state->web_view.get()),
                                static_cast<int>(std::lround(settings.min_inner_size->width)),
                                static_cast<int>(std::lround(settings.min_inner_size->height)));
  }
  if (icon) gtk_window_set_icon(GTK_WINDOW(window), icon.get());
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(state->web_view.get()));
  gtk_widget_show(GTK_WIDGET(state->web_view.get()));

  // Handlers are connected before the window is maximized, realized or shown, so the configure and
  // window-state events those steps cause are seen.
  connect_window_signals(*state);
  connect_page_channel(*state);
  connect_downloads(*state);
  watch_for_stalled_load(*state);
  if (settings.maximized) gtk_window_maximize(GTK_WINDOW(window));
  gtk_widget_realize(window);  // positions and monitors are known before the window is shown
  if (settings.visible) gtk_widget_show(window);

  // Without a navigation handler, the guard loads the address at once, so it starts only after the
  // window is complete.
  if (!guarded) start_top_frame_guard(*state, filter_store, rules);
  return std::make_unique<WebviewWindow>(std::move(state));
}

}  // namespace shell::gtk

#include "shell/backend/gtk/top_frame_guard.h"

#include <string>

#include "shell/web/url.h"

namespace shell::gtk {

namespace {

// WebKit reports a load stopped by a content blocker as this policy error.
constexpr int kBlockedByContentBlocker = 104;

bool is_web_scheme(const std::string& scheme) {
  return scheme == "http" || scheme == "https";
}

// Pages the web view makes itself; asking about them has no effect outside the window.
bool is_internal_scheme(const std::string& scheme) {
  return scheme == "about" || scheme == "blob" || scheme == "data";
}

// An address the web view cannot show (mailto:, tel:, another program's scheme). Its load fails
// on its own, and only a failure of the top-level document reaches `load-failed`: asking there
// keeps a frame that loads such an address away from the handler, and so from the system.
bool is_foreign_scheme(const web::Url& url) {
  return !is_web_scheme(url.scheme()) && !is_internal_scheme(url.scheme());
}

bool is_trusted(const WindowState& state, const web::Url& url) {
  const std::string origin = url.origin().serialize();
  for (const std::string& trusted : state.spec.trusted_origins) {
    auto trusted_url = web::Url::parse(trusted);
    if (trusted_url && trusted_url->origin().serialize() == origin) return true;
  }
  return false;
}

bool ask_handler(WindowState& state, const std::string& address) {
  if (!state.spec.on_navigation) return true;
  auto url = web::Url::parse(address);
  if (!url) return false;  // nothing the handler could judge
  return state.spec.on_navigation(*url);
}

void load_pending_address(WindowState& state) {
  if (state.address_to_load.empty() || !state.web_view) return;
  std::string address = std::move(state.address_to_load);
  state.address_to_load.clear();
  webkit_web_view_load_uri(state.web_view.get(), address.c_str());
}

void reinstall_filter(WindowState& state) {
  if (!state.exemption_running) return;
  state.exemption_running = false;
  if (state.top_frame_filter)
    webkit_user_content_manager_add_filter(state.content_manager.get(),
                                           state.top_frame_filter.get());
}

// Loads an address the handler allowed although the filter blocks it: once, without the filter.
void load_exempted(WindowState& state, const std::string& address) {
  if (state.top_frame_filter && !state.exemption_running) {
    webkit_user_content_manager_remove_filter(state.content_manager.get(),
                                              state.top_frame_filter.get());
    state.exemption_running = true;
  }
  webkit_web_view_load_uri(state.web_view.get(), address.c_str());
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  auto state = static_cast<WindowState*>(data)->shared_from_this();
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string address = uri ? uri : "";
  const bool redirect = webkit_navigation_action_is_redirect(action);
  auto url = web::Url::parse(address);
  const bool web_address = url && is_web_scheme(url->scheme());
  // The failed load names the address before the redirect; only a target that the filter blocks
  // can be the one asked about (this also keeps most frame redirects out).
  if (redirect && web_address && !is_trusted(*state, *url)) state->redirect_target = address;

  // Web addresses are the filter's; while an exempted load runs, its redirects are asked here.
  if (web_address && !state->guard_in_policy && !(state->exemption_running && redirect))
    return FALSE;
  if (url && is_foreign_scheme(*url) && !state->guard_in_policy) return FALSE;
  if (ask_handler(*state, address)) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* failing_uri, GError* error,
                        gpointer data) {
  auto state = static_cast<WindowState*>(data)->shared_from_this();
  reinstall_filter(*state);
  if (auto failed = web::Url::parse(failing_uri ? failing_uri : "");
      failed && is_foreign_scheme(*failed) &&
      !g_error_matches(error, WEBKIT_POLICY_ERROR, kBlockedByContentBlocker)) {
    state->redirect_target.clear();
    (void)ask_handler(*state, failed->href());
    return TRUE;  // the window stays on the page it shows
  }
  if (!g_error_matches(error, WEBKIT_POLICY_ERROR, kBlockedByContentBlocker)) return FALSE;
  std::string target = failing_uri ? failing_uri : "";
  if (!state->redirect_target.empty()) target = state->redirect_target;
  state->redirect_target.clear();
  if (ask_handler(*state, target)) load_exempted(*state, target);
  return TRUE;  // no error page: the window stays on the page it shows
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* state = static_cast<WindowState*>(data);
  if (event == WEBKIT_LOAD_STARTED) state->redirect_target.clear();
  if (event == WEBKIT_LOAD_COMMITTED) reinstall_filter(*state);
}

struct FilterRequest {
  std::weak_ptr<WindowState> state;
};

void on_filter_saved(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<FilterRequest> request(static_cast<FilterRequest*>(data));
  ErrorHandle error;
  FilterHandle filter(webkit_user_content_filter_store_save_finish(
      WEBKIT_USER_CONTENT_FILTER_STORE(source), result, error.out()));
  auto state = request->state.lock();
  if (!state || !state->window) return;
  if (filter) {
    webkit_user_content_manager_add_filter(state->content_manager.get(), filter.get());
    state->top_frame_filter = std::move(filter);
  } else {
    // Without the filter every navigation, frames included, goes to the handler.
    state->guard_in_policy = true;
  }
  load_pending_address(*state);
}

}  // namespace

void start_top_frame_guard(WindowState& state, WebKitUserContentFilterStore* store,
                           const std::string& rules) {
  state.address_to_load = state.spec.address;
  if (!state.spec.on_navigation) {
    load_pending_address(state);
    return;
  }
  WebKitWebView* view = state.web_view.get();
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &state);
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), &state);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &state);

  if (!store) {
    state.guard_in_policy = true;
    load_pending_address(state);
    return;
  }
  BytesHandle source(g_bytes_new(rules.data(), rules.size()));
  const std::string identifier = "top-frame-" + state.spec.label;
  webkit_user_content_filter_store_save(store, identifier.c_str(), source.get(), nullptr,
                                        on_filter_saved, new FilterRequest{state.weak_from_this()});
}

}  // namespace shell::gtk

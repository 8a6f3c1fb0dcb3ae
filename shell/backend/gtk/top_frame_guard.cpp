#include "shell/backend/gtk/top_frame_guard.h"

#include <libsoup/soup.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

bool is_trusted(const WindowState& state, const web::Url& url) {
  return is_own_origin(url.origin(), state.spec.trusted_origins);
}

bool ask_handler(WindowState& state, const std::string& address) {
  if (!state.spec.on_navigation) return true;
  auto url = web::Url::parse(address);
  if (!url) return false;  // nothing the handler could judge
  return state.spec.on_navigation(*url);
}

// The top-level document and the trusted origins: a start whose Referer names one of them came
// from the window's own document (or a frame of its origin), never from a frame of another origin.
std::vector<web::Origin> own_origins(const WindowState& state) {
  std::vector<web::Origin> origins = state.spec.trusted_origins;
  if (state.committed_address) origins.push_back(state.committed_address->origin());
  return origins;
}

// A blocked top-level load reaches the handler unless a frame of another origin started it
// without a gesture. A start that names no origin at all (a Referer-less request) is let through
// once per document, so a frame that hides its origin gets one try, not a loop.
bool may_ask(WindowState& state, const std::string& address) {
  switch (initiator_of(state.navigation_starts.find(address), own_origins(state))) {
    case Initiator::UserGesture:
    case Initiator::OwnDocument:
      return true;
    case Initiator::OtherOrigin:
      return false;
    case Initiator::Unknown:
      return !std::exchange(state.unclear_start_asked, true);
  }
  return false;
}

// The web view names the address asked for at once, before the load starts: until it commits,
// that address is not the shown document's.
void start_load(WindowState& state, const char* address) {
  state.load_provisional = true;
  webkit_web_view_load_uri(state.web_view.get(), address);
}

void load_pending_address(WindowState& state) {
  if (state.address_to_load.empty() || !state.web_view) return;
  std::string address = std::move(state.address_to_load);
  state.address_to_load.clear();
  start_load(state, address.c_str());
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
  start_load(state, address.c_str());
}

std::string referrer_of(WebKitURIRequest* request) {
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  const char* value = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
  return value ? value : "";
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  auto state = static_cast<WindowState*>(data)->shared_from_this();
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  const std::string address = uri ? uri : "";
  const bool redirect = webkit_navigation_action_is_redirect(action);
  state->navigation_starts.record(
      {address, webkit_navigation_action_is_user_gesture(action) != FALSE, referrer_of(request)});
  auto url = web::Url::parse(address);
  const bool web_address = url && is_web_scheme(url->scheme());
  const bool internal = url && is_internal_scheme(url->scheme());

  if (state->no_filter) {
    // Fail closed: without the filter frames cannot be told from the top, so only trusted pages
    // and the web view's own pages load anywhere, and nothing is asked or handed over.
    if ((web_address && is_trusted(*state, *url)) || internal) return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // The failed load names the address before the redirect; only a target that the filter blocks
  // can be the one asked about (this also keeps most frame redirects out).
  if (redirect && web_address && !is_trusted(*state, *url)) state->redirect_target = address;

  // Everything but the web view's own pages is the filter's; while an exempted load runs, its
  // redirects are asked here.
  if (!internal && !(state->exemption_running && redirect)) return FALSE;
  if (ask_handler(*state, address)) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// The load was committed as an empty document and then failed (a redirect into data: or about:):
// the window goes back to the page it showed.
void return_to_shown_page(WindowState& state) {
  if (webkit_web_view_can_go_back(state.web_view.get())) {
    state.load_provisional = true;
    webkit_web_view_go_back(state.web_view.get());
  }
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent event, gchar* failing_uri, GError* error,
                        gpointer data) {
  auto state = static_cast<WindowState*>(data)->shared_from_this();
  reinstall_filter(*state);
  const std::string failed_address = failing_uri ? failing_uri : "";
  if (!g_error_matches(error, WEBKIT_POLICY_ERROR, kBlockedByContentBlocker)) {
    auto failed = web::Url::parse(failed_address);
    if (!failed || is_web_scheme(failed->scheme())) return FALSE;  // WebKit's error page
    state->redirect_target.clear();
    // A redirect to mail or another program's scheme: only the top-level load reaches here.
    if (!is_internal_scheme(failed->scheme()) && !state->no_filter &&
        may_ask(*state, failed->href()))
      (void)ask_handler(*state, failed->href());
    if (event == WEBKIT_LOAD_COMMITTED) return_to_shown_page(*state);
    return TRUE;  // no error page: the window stays on the page it shows
  }
  std::string target = failed_address;
  if (!state->redirect_target.empty()) target = state->redirect_target;
  state->redirect_target.clear();
  if (may_ask(*state, target) && ask_handler(*state, target)) load_exempted(*state, target);
  return TRUE;  // no error page: the window stays on the page it shows
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* state = static_cast<WindowState*>(data);
  if (event == WEBKIT_LOAD_STARTED) state->redirect_target.clear();
  if (event == WEBKIT_LOAD_COMMITTED) {
    reinstall_filter(*state);
    state->unclear_start_asked = false;
  }
}

void use_filter(WindowState& state, FilterHandle filter) {
  webkit_user_content_manager_add_filter(state.content_manager.get(), filter.get());
  state.top_frame_filter = std::move(filter);
}

struct FilterRequest {
  std::weak_ptr<WindowState> state;
  std::string rules;
  std::string identifier;
  bool in_private_folder = false;
  ObjectHandle<WebKitUserContentFilterStore> store;  // kept while the store works for us
};

// Names the compiled filter after its rules, so a start finds the one compiled earlier and a
// change of rules (another trusted origin) compiles afresh.
std::string filter_identifier(const std::string& label, const std::string& rules) {
  CharsHandle digest(g_compute_checksum_for_data(
      G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(rules.data()), rules.size()));
  return "top-frame-" + label + "-" + digest.get();
}

// Filters of this window compiled from other rules, and the one named without a digest that
// earlier versions compiled at every start.
bool is_stale_filter(const std::string& found, const std::string& label,
                     const std::string& current) {
  const std::string plain = "top-frame-" + label;
  if (found == plain) return true;
  if (found == current || !found.starts_with(plain + "-")) return false;
  const std::string_view digest = std::string_view(found).substr(plain.size() + 1);
  return digest.size() == 64 &&
         digest.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

void on_stale_filter_removed(GObject* source, GAsyncResult* result, gpointer) {
  ErrorHandle ignored;  // a leftover costs disk space only
  webkit_user_content_filter_store_remove_finish(WEBKIT_USER_CONTENT_FILTER_STORE(source), result,
                                                 ignored.put());
}

void on_identifiers_fetched(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<FilterRequest> request(static_cast<FilterRequest*>(data));
  auto* store = WEBKIT_USER_CONTENT_FILTER_STORE(source);
  StrvHandle found(webkit_user_content_filter_store_fetch_identifiers_finish(store, result));
  auto state = request->state.lock();
  if (!found || !state) return;
  for (gchar** name = found.get(); *name; ++name) {
    if (is_stale_filter(*name, state->spec.label, request->identifier))
      webkit_user_content_filter_store_remove(store, *name, nullptr, on_stale_filter_removed,
                                              nullptr);
  }
}

// After a new filter was saved in the user's cache: the ones it replaces go.
void remove_stale_filters(const FilterRequest& saved) {
  auto request = std::make_unique<FilterRequest>(
      FilterRequest{saved.state, {}, saved.identifier, false, ref_object(saved.store.get())});
  WebKitUserContentFilterStore* store = request->store.get();
  webkit_user_content_filter_store_fetch_identifiers(store, nullptr, on_identifiers_fetched,
                                                     request.release());
}

void save_filter(std::unique_ptr<FilterRequest> request);

// The user's cache folder could not hold the filter (read-only, full, not a folder): the filter
// is built in a folder of its own that no other user can write, removed with the window.
bool save_in_private_folder(WindowState& state, std::unique_ptr<FilterRequest> request) {
  GError* error = nullptr;
  gchar* folder = g_dir_make_tmp("pellary-filters-XXXXXX", &error);
  if (!folder) {
    g_clear_error(&error);
    return false;
  }
  state.private_filter_folder = folder;
  request->store =
      ObjectHandle<WebKitUserContentFilterStore>(webkit_user_content_filter_store_new(folder));
  g_free(folder);
  request->in_private_folder = true;
  save_filter(std::move(request));
  return true;
}

void on_filter_saved(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<FilterRequest> request(static_cast<FilterRequest*>(data));
  ErrorHandle error;
  FilterHandle filter(webkit_user_content_filter_store_save_finish(
      WEBKIT_USER_CONTENT_FILTER_STORE(source), result, error.put()));
  auto state = request->state.lock();
  if (!state || !state->window) return;
  if (filter) {
    use_filter(*state, std::move(filter));
  } else if (request->in_private_folder || !save_in_private_folder(*state, std::move(request))) {
    state->no_filter = true;
  } else {
    return;  // the load waits for the filter in the private folder
  }
  load_pending_address(*state);
  if (request && !request->in_private_folder) remove_stale_filters(*request);
}

void save_filter(std::unique_ptr<FilterRequest> request) {
  if (request->state.expired()) return;
  BytesHandle source(g_bytes_new(request->rules.data(), request->rules.size()));
  WebKitUserContentFilterStore* store = request->store.get();
  const std::string identifier = request->identifier;
  webkit_user_content_filter_store_save(store, identifier.c_str(), source.get(), nullptr,
                                        on_filter_saved, request.release());
}

// A filter compiled from the same rules at an earlier start is used as it is; anything else (none
// yet, another version of WebKit, a damaged file) is compiled and saved again.
void on_filter_loaded(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<FilterRequest> request(static_cast<FilterRequest*>(data));
  ErrorHandle error;
  FilterHandle filter(webkit_user_content_filter_store_load_finish(
      WEBKIT_USER_CONTENT_FILTER_STORE(source), result, error.put()));
  auto state = request->state.lock();
  if (!state || !state->window) return;
  if (!filter) {
    save_filter(std::move(request));
    return;
  }
  use_filter(*state, std::move(filter));
  load_pending_address(*state);
}

// Whether the store may hold the filter: a first start compiles at once instead of waiting for
// the store to find nothing first. The store keeps each filter in a file named after it; when
// that cannot be told, the store is asked.
bool saved_before(WebKitUserContentFilterStore* store, const std::string& identifier) {
  const char* folder = webkit_user_content_filter_store_get_path(store);
  if (!folder) return true;
  std::error_code error;
  const bool found = std::filesystem::exists(
      std::filesystem::path(folder) / ("ContentRuleList-" + identifier), error);
  return found || error;
}

}  // namespace

void start_top_frame_guard(WindowState& state, WebKitUserContentFilterStore* store,
                           const std::string& rules) {
  state.address_to_load = state.spec.address.href();
  if (!state.spec.on_navigation) {
    load_pending_address(state);
    return;
  }
  WebKitWebView* view = state.web_view.get();
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &state);
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), &state);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &state);

  auto request = std::make_unique<FilterRequest>(
      FilterRequest{state.weak_from_this(), rules, filter_identifier(state.spec.label, rules),
                    false, ref_object(store)});
  if (store && !saved_before(store, request->identifier)) {
    save_filter(std::move(request));
  } else if (store) {
    FilterRequest* loading = request.release();
    webkit_user_content_filter_store_load(store, loading->identifier.c_str(), nullptr,
                                          on_filter_loaded, loading);
  } else if (!save_in_private_folder(state, std::move(request))) {
    state.no_filter = true;
    load_pending_address(state);
  }
}

void recover_crashed_page(WindowState& state) {
  reinstall_filter(state);
  state.redirect_target.clear();
  // A page that takes its web process down again before it has loaded is not reloaded forever.
  if (std::exchange(state.reloading_after_crash, true)) return;
  WebKitWebView* view = state.web_view.get();
  WebKitBackForwardListItem* shown =
      webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view));
  if (shown) {
    start_load(state, webkit_back_forward_list_item_get_uri(shown));
  } else if (state.address_to_load.empty()) {
    start_load(state, state.spec.address.href().c_str());
  }
}

}  // namespace shell::gtk

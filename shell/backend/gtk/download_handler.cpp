#include "shell/backend/gtk/download_handler.h"

#include <glib.h>
#include <libsoup/soup.h>

#include <filesystem>
#include <string>

#include "shell/backend/gtk/download_target.h"
#include "shell/backend/gtk/navigation_starts.h"

namespace shell::gtk {

namespace {

// The folder the user named for downloads, else "Downloads" in the home folder.
std::filesystem::path download_folder() {
  if (const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); folder && *folder)
    return folder;
  return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

bool started_by_own_document(const WindowState& state, WebKitDownload* download) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* uri = webkit_uri_request_get_uri(request);
  const std::string address = uri ? uri : "";
  // A blob: address carries the origin of the document that made it.
  if (address.starts_with("blob:")) return on_own_origin(address, state.spec.trusted_origins);
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  const char* referrer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
  if (referrer && on_own_origin(referrer, state.spec.trusted_origins)) return true;
  // The navigation that turned into this download tells whether a person started it.
  const NavigationStart* start = state.navigation_starts.find(address);
  return start && start->user_gesture;
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested_name, gpointer) {
  const std::filesystem::path folder = download_folder();
  std::error_code ignored;
  std::filesystem::create_directory(folder, ignored);
  auto file =
      reserve_download_file(folder, safe_download_name(suggested_name ? suggested_name : ""));
  if (!file) {
    webkit_download_cancel(download);
    return TRUE;
  }
  // The file is the empty one just made for this download, so writing over it replaces nothing.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, file->c_str());
  return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  auto* state = static_cast<WindowState*>(data);
  if (webkit_download_get_web_view(download) != state->web_view.get()) return;
  if (!started_by_own_document(*state, download)) {
    webkit_download_cancel(download);
    return;
  }
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
}

}  // namespace

void connect_downloads(WindowState& state) {
  g_signal_connect(webkit_web_view_get_context(state.web_view.get()), "download-started",
                   G_CALLBACK(on_download_started), &state);
}

void disconnect_downloads(WindowState& state) {
  if (state.web_view)
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_context(state.web_view.get()), &state);
}

}  // namespace shell::gtk

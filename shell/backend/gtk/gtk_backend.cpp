// The GTK backend: GTK's main loop, WebKit web views sharing one web context, and the XDG ways of
// reaching the user's folders and default programs.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <utility>

#include "shell/backend/gtk/child_process.h"
#include "shell/backend/gtk/file_manager.h"
#include "shell/backend/gtk/glib_handles.h"
#include "shell/backend/gtk/gtk_backend.h"
#include "shell/backend/gtk/main_loop.h"
#include "shell/backend/gtk/monitors.h"
#include "shell/backend/gtk/page_extension.h"
#include "shell/backend/gtk/scheme_registration.h"
#include "shell/backend/gtk/user_folders.h"
#include "shell/backend/gtk/webview_window.h"
#include "shell/platform/process.h"

namespace shell {

namespace {

using gtk::ObjectHandle;

// GMainLoop is no GObject, so its handle needs its own release function.
void unref_main_loop(GMainLoop* loop) {
  g_main_loop_unref(loop);
}
using MainLoopHandle = gtk::GlibHandle<GMainLoop, unref_main_loop>;

// The folder named by the identifier below a base folder; "pellary" when there is no identifier.
std::expected<std::filesystem::path, Error> own_folder(UserFolder base,
                                                       const std::string& identifier) {
  // A failing base folder is passed on unchanged; LocalData at /home/u/.local/share with an empty
  // identifier gives /home/u/.local/share/pellary.
  auto folder = gtk::user_base_folder(base);
  if (!folder) return folder;
  return *folder / (identifier.empty() ? std::string("pellary") : identifier);
}

// One main loop per run call, one web context built by the first window and shared by the later
// ones, and XDG helpers for folders, schemes and default programs.
class GtkBackend final : public Backend {
 public:
  GtkBackend(std::string identifier, std::filesystem::path page_extension_folder)
      : identifier_(std::move(identifier)),
        page_extension_folder_(std::move(page_extension_folder)) {}

  // Blocks until quit; the result is the code last given to quit, 0 when none was.
  int run(std::function<void()> on_ready) override {
    // A quit before the loop started ends it before it runs anything.
    if (std::exchange(quit_requested_, false)) return exit_code_;
    loop_ = MainLoopHandle(g_main_loop_new(nullptr, FALSE));
    // Posted before the loop runs, so on_ready runs inside the loop, where a quit it makes finds
    // loop_ set and stops the loop.
    gtk::post_to_main_loop(std::move(on_ready));
    g_main_loop_run(loop_.get());
    // Clearing loop_ and the flag lets a later run start a new loop instead of returning at once.
    loop_.reset();
    quit_requested_ = false;
    return exit_code_;
  }

  // Before run only the code and flag are kept, so the next run returns at once; during run the
  // loop is stopped too.
  void quit(int exit_code) override {
    exit_code_ = exit_code;
    quit_requested_ = true;
    if (loop_) g_main_loop_quit(loop_.get());
  }

  void post(std::function<void()> task) override { gtk::post_to_main_loop(std::move(task)); }

  std::expected<std::unique_ptr<BackendWindow>, Error> create_window(
      WebviewWindowSpec spec, WindowCallbacks callbacks) override {
    // While no context exists each call tries to build it again, so an earlier failure is not
    // remembered.
    if (auto ready = ensure_web_context(); !ready) return std::unexpected(ready.error());
    auto window = gtk::create_webview_window(context_.get(), filter_store_.get(), std::move(spec),
                                             std::move(callbacks));
    if (!window) return std::unexpected(window.error());
    return std::unique_ptr<BackendWindow>(std::move(*window));
  }

  std::vector<Monitor> monitors() const override {
    return gtk::list_monitors(gdk_display_get_default());
  }
  std::optional<PhysicalPosition> cursor_position() const override {
    return gtk::pointer_position(gdk_display_get_default());
  }

  // An empty address is refused here and never reaches xdg-open.
  std::expected<void, Error> open_with_default_handler(const std::string& address) override {
    if (address.empty()) return std::unexpected(Error("no address to open"));
    return gtk::spawn_detached({"xdg-open", address});
  }

  std::expected<void, Error> reveal_items(
      const std::vector<std::filesystem::path>& paths) override {
    return gtk::reveal_in_file_manager(paths);
  }

  // The three lookups run in turn, and the first failure is returned before any handler is
  // registered.
  std::expected<void, Error> register_url_scheme(const std::string& scheme,
                                                 const std::string& identifier) override {
    auto data_home = gtk::user_base_folder(UserFolder::LocalData);
    if (!data_home) return std::unexpected(data_home.error());
    auto config_home = gtk::user_base_folder(UserFolder::RoamingConfig);
    if (!config_home) return std::unexpected(config_home.error());
    auto program = executable_path();
    if (!program) return std::unexpected(program.error());
    return gtk::register_scheme_handler(*data_home, *config_home, *program, scheme, identifier);
  }

  std::expected<std::filesystem::path, Error> user_folder(UserFolder folder) const override {
    return gtk::user_base_folder(folder);
  }

 private:
  // One web context for all windows: data in $XDG_DATA_HOME/<identifier>, cache in
  // $XDG_CACHE_HOME/<identifier>, cookies kept in SQLite so a sign-in survives restarts.
  std::expected<void, Error> ensure_web_context() {
    // Once the context exists later calls return at once, so what follows runs on the first
    // successful call only.
    if (context_) return {};
    auto data = own_folder(UserFolder::LocalData, identifier_);
    if (!data) return std::unexpected(data.error());
    auto cache = own_folder(UserFolder::Cache, identifier_);
    if (!cache) return std::unexpected(cache.error());
    std::error_code error;
    std::filesystem::create_directories(*data, error);
    std::filesystem::create_directories(*cache, error);

    ObjectHandle<WebKitWebsiteDataManager> data_manager(webkit_website_data_manager_new(
        "base-data-directory", data->c_str(), "base-cache-directory", cache->c_str(), nullptr));
    context_ = ObjectHandle<WebKitWebContext>(
        webkit_web_context_new_with_website_data_manager(data_manager.get()));
    if (!context_) return std::unexpected(Error("cannot create the web view's context"));
    // Before the first web process starts; without the module pages keep the script handler.
    if (auto folder = gtk::page_extension_folder(page_extension_folder_))
      gtk::use_page_extension(context_.get(), *folder);
    // Cookies go in the data folder beside other site data, while the filter store lives in the
    // cache folder.
    const std::string cookies = (*data / "cookies.sqlite").string();
    webkit_cookie_manager_set_persistent_storage(
        webkit_web_context_get_cookie_manager(context_.get()), cookies.c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    const std::string filters = (*cache / "navigation-filters").string();
    filter_store_ = ObjectHandle<WebKitUserContentFilterStore>(
        webkit_user_content_filter_store_new(filters.c_str()));
    return {};
  }

  std::string identifier_;
  std::filesystem::path page_extension_folder_;
  MainLoopHandle loop_;
  int exit_code_ = 0;
  bool quit_requested_ = false;
  // Built by ensure_web_context and passed, with filter_store_, to every window this backend
  // creates.
  ObjectHandle<WebKitWebContext> context_;
  ObjectHandle<WebKitUserContentFilterStore> filter_store_;
};

}  // namespace

std::expected<std::unique_ptr<Backend>, Error> gtk::make_gtk_backend(
    std::string identifier, std::filesystem::path page_extension_folder) {
  // Fails when GTK cannot open a display, before any backend object exists.
  if (!gtk_init_check(nullptr, nullptr))
    return std::unexpected(Error("cannot open the display", "gtk_init_check failed: no display"));
  return std::make_unique<GtkBackend>(std::move(identifier), std::move(page_extension_folder));
}

std::expected<std::unique_ptr<Backend>, Error> make_platform_backend(
    const BackendSettings& settings) {
  // The platform entry point always passes an empty extension folder, the default lookup.
  return gtk::make_gtk_backend(settings.identifier, {});
}

}  // namespace shell

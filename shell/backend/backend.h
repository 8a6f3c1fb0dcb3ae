// What the shell needs of a platform: an event loop, windows with one web view each, monitors,
// the system's default handler, per-user URL-scheme registration and the user's folders.
//
// The shell core checks and converts; a backend only talks to its platform. Every method is
// called on the main thread (the thread that calls `run`) unless it says otherwise. Sizes and
// positions are physical pixels unless a type says logical.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/platform/error.h"
#include "shell/runtime/icon_image.h"
#include "shell/web/url.h"

namespace shell {

struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const PhysicalSize&, const PhysicalSize&) = default;
};

struct PhysicalPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const PhysicalPosition&, const PhysicalPosition&) = default;
};

struct LogicalSize {
  double width = 0;
  double height = 0;
};

struct Monitor {
  std::string name;
  PhysicalPosition position;
  PhysicalSize size;
  double scale_factor = 1.0;
  bool primary = false;  // the system's primary monitor; one of a backend's monitors is
};

struct WindowEvent {
  // DocumentStarted: the web view committed a new top-level document (not a same-document
  // navigation); whatever belonged to the last document ended with it. AddressChanged: the
  // top-level document stayed and its address changed (history or fragment navigation). A
  // backend reports each committed top-level address once, with one of the two.
  enum class Kind {
    Resized,
    Moved,
    CloseRequested,
    Destroyed,
    Focused,
    Unfocused,
    DocumentStarted,
    AddressChanged
  };
  Kind kind;
  PhysicalSize size = {};          // Resized
  PhysicalPosition position = {};  // Moved
  // DocumentStarted, AddressChanged: the committed address; empty when the web view's address
  // is not a URL, and the page is then nobody's.
  std::optional<web::Url> address = {};
};

// One message that the page posted to the native side. The source is the sending document's
// address when the web view names one with each message (never anything the page wrote); empty
// when it names none, and the window's committed page is the sender.
struct PageMessage {
  std::string window_label;
  std::string webview_label;
  std::string source;
  std::string body;  // the text the shell's own page script posted
};

// Answers one page message. May be called from any thread, at most once; the backend delivers the
// reply to the page on the main thread. A reply that is never sent leaves the page's promise
// pending.
using PageReply = std::function<void(std::string reply_body)>;

struct WindowCallbacks {
  std::function<void(const WindowEvent&)> on_event;
  std::function<void(PageMessage, PageReply)> on_page_message;
};

// Everything a backend needs to build a window with its web view.
struct WebviewWindowSpec {
  std::string label;
  web::Url address;  // loaded as an external address
  std::string title;
  LogicalSize inner_size{800, 600};
  std::optional<LogicalSize> min_inner_size;
  bool maximized = false;
  bool visible = true;
  bool zoom_hotkeys = false;
  // Run in the top-level document only (never in frames), at document start, in this order.
  std::vector<std::string> init_scripts;
  // Asked before each top-level navigation (redirects included); false cancels. Empty: allow.
  // Navigations inside frames are never asked.
  std::function<bool(const web::Url&)> on_navigation;
  // Origins whose top-level documents the web view may start loading before `on_navigation` has
  // answered. A backend that cannot ask before a request is sent (WebKitGTK asks for frames too)
  // blocks top-level documents of every other web origin and asks `on_navigation` about the
  // blocked address instead.
  std::vector<web::Origin> trusted_origins;
  std::optional<IconImage> icon;
};

// What a window is like now: everything the shell reads of it, read at once.
struct WindowSnapshot {
  std::string title;
  PhysicalSize inner_size;
  PhysicalSize outer_size;
  PhysicalPosition inner_position;
  PhysicalPosition outer_position;
  double scale_factor = 1.0;
  bool maximized = false;
  bool minimized = false;
  bool visible = false;
  bool decorated = true;
  bool fullscreen = false;
  bool focused = false;
  bool resizable = true;
  bool always_on_top = false;
  std::optional<Monitor> monitor;  // the one the window is on, when the platform can tell
};

// A window and its web view. Destroying the object destroys the native window.
class BackendWindow {
 public:
  virtual ~BackendWindow() = default;

  // Fails only when the native window is gone.
  virtual std::expected<WindowSnapshot, Error> snapshot() const = 0;

  virtual std::expected<void, Error> set_inner_size(PhysicalSize size) = 0;
  virtual std::expected<void, Error> set_outer_position(PhysicalPosition position) = 0;
  virtual std::expected<void, Error> set_decorations(bool decorated) = 0;
  virtual std::expected<void, Error> set_fullscreen(bool fullscreen) = 0;
  virtual std::expected<void, Error> maximize() = 0;
  virtual std::expected<void, Error> unmaximize() = 0;
  virtual std::expected<void, Error> unminimize() = 0;
  virtual std::expected<void, Error> show() = 0;
  virtual std::expected<void, Error> set_focus() = 0;

  // Runs script text in the top-level document of the web view.
  virtual std::expected<void, Error> evaluate_script(const std::string& script) = 0;
};

enum class UserFolder {
  RoamingConfig,  // window state: roaming application data / $XDG_CONFIG_HOME
  LocalData,      // web view data: local application data / $XDG_DATA_HOME
  Cache,          // $XDG_CACHE_HOME / the local data folder
};

struct BackendSettings {
  std::string identifier;  // names the web view's data folder
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Runs the event loop on the calling thread. Calls `on_ready` once, from the loop, when it has
  // started. Returns the loop's exit code when it ends.
  virtual int run(std::function<void()> on_ready) = 0;
  // Ends the loop after the current turn with this exit code.
  virtual void quit(int exit_code) = 0;
  // Runs `task` on the main thread, from the loop. Safe to call from any thread.
  virtual void post(std::function<void()> task) = 0;

  virtual std::expected<std::unique_ptr<BackendWindow>, Error> create_window(
      WebviewWindowSpec spec, WindowCallbacks callbacks) = 0;

  virtual std::vector<Monitor> monitors() const = 0;
  virtual std::optional<PhysicalPosition> cursor_position() const = 0;

  // Hands an address to the system's default handler without waiting for the launched program.
  virtual std::expected<void, Error> open_with_default_handler(const std::string& address) = 0;
  // Shows the items selected in their folders; never opens an item. An item that does not
  // exist is an error (see reveal_target).
  virtual std::expected<void, Error> reveal_items(
      const std::vector<std::filesystem::path>& paths) = 0;
  // Registers this program for links of `scheme` for the current user.
  virtual std::expected<void, Error> register_url_scheme(const std::string& scheme,
                                                         const std::string& identifier) = 0;
  virtual std::expected<std::filesystem::path, Error> user_folder(UserFolder folder) const = 0;
};

// The backend this build was configured with (gtk or win32).
std::expected<std::unique_ptr<Backend>, Error> make_platform_backend(
    const BackendSettings& settings);

}  // namespace shell

namespace shell {

// The program's icon at the system's standard icon size, as RGBA pixels (icon resource 32512 on
// Windows; the bundled PNG for that size on Linux). Any failure is an error the caller may drop.
std::expected<IconImage, Error> load_default_window_icon();

}  // namespace shell

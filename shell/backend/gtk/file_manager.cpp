/*
 * Shows files selected in the file manager: each path becomes an item and its folder, all item
 * URIs go in one ShowItems call on the session bus, and only when that call gets no reply is each
 * distinct folder opened with xdg-open.
 */
#include "shell/backend/gtk/file_manager.h"

#include <gio/gio.h>

#include <set>
#include <string>

#include "shell/backend/gtk/child_process.h"
#include "shell/backend/gtk/glib_handles.h"
#include "shell/platform/reveal_target.h"

namespace shell::gtk {

namespace {

constexpr int kFileManagerTimeoutMs = 3000;

// Success means a reply came back within 3 seconds; the second ShowItems argument is an empty
// startup id.
bool show_items_on_bus(const std::vector<std::string>& uris) {
  ErrorHandle error;
  ObjectHandle<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.put()));
  if (!bus) return false;
  GVariantBuilder items;
  g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
  for (const std::string& uri : uris) g_variant_builder_add(&items, "s", uri.c_str());
  VariantHandle reply(g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &items, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, kFileManagerTimeoutMs, nullptr, error.put()));
  return static_cast<bool>(reply);
}

}  // namespace

std::expected<void, Error> reveal_in_file_manager(const std::vector<std::filesystem::path>& paths) {
  // No paths is success, with no bus call and no process started.
  if (paths.empty()) return {};
  std::vector<std::string> uris;
  // A set, so several items in one folder open that folder once.
  std::set<std::filesystem::path> folders;
  for (const std::filesystem::path& path : paths) {
    auto target = reveal_target(path);
    // The first path that cannot be resolved ends the call before anything is shown.
    if (!target) return std::unexpected(target.error());
    ErrorHandle uri_error;
    CharsHandle uri(g_filename_to_uri(target->item.c_str(), nullptr, uri_error.put()));
    if (!uri)
      return std::unexpected(Error("cannot name " + target->item.string() + " as a file URI"));
    uris.emplace_back(uri.get());
    folders.insert(target->folder);
  }
  if (show_items_on_bus(uris)) return {};
  // Only ever folders: the default program of an item would run it.
  for (const std::filesystem::path& folder : folders) {
    if (auto started = spawn_detached({"xdg-open", folder.string()}); !started) return started;
  }
  return {};
}

}  // namespace shell::gtk

/*
 * Starts a helper program asynchronously through GLib. Arguments are passed directly, with no
 * shell, and stdin comes from /dev/null. A child watch on the main loop reaps the process later.
 */
#include "shell/backend/gtk/child_process.h"

#include <glib.h>

#include "shell/backend/gtk/glib_handles.h"

namespace shell::gtk {

std::expected<void, Error> spawn_detached(const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments.front().empty())
    return std::unexpected(Error("no program to start"));
  std::vector<gchar*> argv;
  for (const std::string& argument : arguments) {
    // A C string ends at its first NUL, so an embedded one would silently cut the argument short;
    // such input is refused instead.
    if (argument.find('\0') != std::string::npos)
      return std::unexpected(Error("an argument holds a NUL character"));
    // These pointers point into the strings of `arguments`, which are not changed while the spawn
    // call uses them.
    argv.push_back(const_cast<gchar*>(argument.c_str()));
  }
  argv.push_back(nullptr);

  GPid pid = 0;
  ErrorHandle error;
  // DO_NOT_REAP_CHILD leaves the pid unreaped so the child watch below can wait on it and close
  // it.
  const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                              G_SPAWN_STDIN_FROM_DEV_NULL);
  if (!g_spawn_async(nullptr, argv.data(), nullptr, flags, nullptr, nullptr, &pid, error.put())) {
    return std::unexpected(
        Error("cannot start " + arguments.front(),
              "cannot start " + arguments.front() + ": " + error.get()->message));
  }
  // Reaping from the loop keeps finished helpers from staying behind as zombies.
  g_child_watch_add(
      pid, [](GPid child, gint, gpointer) { g_spawn_close_pid(child); }, nullptr);
  return {};
}

}  // namespace shell::gtk

/*
 * Moves the task to the heap and hands it to a default-priority idle source that runs it once; the
 * destroy notify deletes it.
 */
#include "shell/backend/gtk/main_loop.h"

#include <glib.h>

namespace shell::gtk {

void post_to_main_loop(std::function<void()> task) {
  auto* heap_task = new std::function<void()>(std::move(task));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      heap_task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace shell::gtk

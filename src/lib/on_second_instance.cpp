#include "src/lib/on_second_instance.h"

#include "shell/plugins/deep_link/deep_link.h"

namespace app {

void on_second_instance(const shell::AppHandle& app, std::vector<std::string> arguments,
                        std::string /*working_directory*/) {
  // The link event goes out before the window comes to the front.
  if (shell::deep_link::DeepLinkFacility* deep_link = shell::deep_link::find(app)) {
    deep_link->handle_cli_arguments(app, arguments);
  }
  if (shell::Window* main = app.window("main")) {
    // Each step is tried whatever the one before it did.
    [[maybe_unused]] auto unminimized = main->native().unminimize();
    [[maybe_unused]] auto shown = main->native().show();
    [[maybe_unused]] auto focused = main->native().set_focus();
  }
}

}  // namespace app

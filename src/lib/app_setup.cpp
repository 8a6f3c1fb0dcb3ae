#include "src/lib/app_setup.h"

#include <utility>

#include "config/app_context.h"
#include "config/app_url.h"
#include "shell/platform/fatal.h"
#include "shell/plugins/deep_link/deep_link.h"
#include "src/lib/desktop_page_script.h"
#include "src/lib/environment.h"
#include "src/lib/navigation_guard.h"
#include "src/lib/runtime_capability.h"

namespace app {

shell::WebviewWindowSpec main_window_spec(const shell::AppHandle& app,
                                          const shell::web::Url& address, std::string page_script) {
  shell::WebviewWindowSpec spec;
  spec.label = config::MAIN_WINDOW_LABEL;
  spec.address = address;
  spec.title = "Pellary";
  spec.inner_size = {1366, 820};
  spec.min_inner_size = shell::LogicalSize{960, 600};
  spec.maximized = true;
  spec.zoom_hotkeys = true;
  spec.init_scripts = {std::move(page_script)};
  spec.on_navigation = [app, address](const shell::web::Url& target) {
    return navigation_guard(app, address, target);
  };
  // The application's own pages may start loading before the guard has been asked.
  if (shell::web::Origin origin = address.origin(); !origin.opaque) {
    spec.trusted_origins = {std::move(origin)};
  }
  return spec;
}

std::expected<void, shell::Error> app_setup(const shell::AppHandle& app) {
  // 1. Link registration is repaired at every start; failing it must not keep the window shut.
  const shell::deep_link::DeepLinkFacility* deep_link = shell::deep_link::find(app);
  if (deep_link == nullptr) shell::fail_fast("the deep-link facility is not set up");
  (void)deep_link->register_all_schemes(app);

  // 2-3. The address: PELLARY_URL verbatim when set (an empty value is an error), else built in.
  auto address = choose_app_address(environment_text("PELLARY_URL"));
  if (!address) return std::unexpected(address.error());

  // 4. An overriding origin gets the same page commands as the built-in one.
  if (address->overridden) add_runtime_capability(app.capabilities(), address->url);

  // 5-6. The window; the shell owns it from here on.
  auto window =
      app.create_window(main_window_spec(app, address->url, desktop_page_script(config::VERSION)));
  if (!window) return std::unexpected(window.error());
  return {};
}

}  // namespace app

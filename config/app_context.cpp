/*
 * Assembles the application context from built-in values: configuration, app metadata, the
 * permission catalogue, the access table derived from it, and the page API scripts. Built-in
 * addresses and the version go through unwrap_built_in, which stops the process if parsing fails.
 * The icon loader is the only step allowed to fail quietly. The catalogue is stored before the
 * access table is built, because build_access_table reads it from the context.
 */
#include "config/app_context.h"

#include <utility>

#include "config/access_table.h"
#include "config/app_url.h"
#include "config/fatal_parse.h"
#include "config/permission_catalogue.h"
#include "shell/runtime/page_scripts.h"
#include "shell/web/semver.h"
#include "shell/web/url.h"

namespace config {
namespace {

// Produces {"deep-link": {"desktop": {"schemes": [DEEP_LINK_SCHEME]}}}, the deep-link plugin's
// settings keyed by plugin name.
std::unordered_map<std::string, nlohmann::json> plugin_config() {
  nlohmann::json schemes = nlohmann::json::array({std::string(DEEP_LINK_SCHEME)});
  nlohmann::json desktop = nlohmann::json::object();
  desktop["schemes"] = std::move(schemes);
  nlohmann::json deep_link = nlohmann::json::object();
  deep_link["desktop"] = std::move(desktop);
  std::unordered_map<std::string, nlohmann::json> plugins;
  plugins.insert_or_assign("deep-link", std::move(deep_link));
  return plugins;
}

shell::AppConfig app_config() {
  shell::AppConfig config;
  config.product_name = std::string(PRODUCT_NAME);
  config.version = std::string(VERSION);
  config.identifier = std::string(IDENTIFIER);
  // Parsing the built-in root here stops the process at startup if the constant is malformed.
  config.frontend_address = unwrap_built_in(shell::web::Url::parse(DEFAULT_APP_URL));
  config.bundle.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                         "icons/icon.png", "icons/icon.ico"};
  config.global_page_api = true;
  config.security.freeze_prototype = false;
  config.security.pattern = shell::IpcPattern::Direct;
  config.bundle.webview_runtime = shell::WebviewRuntime::SystemInstalled;
  config.plugins = plugin_config();
  return config;
}

shell::AppInfo app_info() {
  return shell::AppInfo{
      .name = std::string(PRODUCT_NAME),
      .version = unwrap_built_in(shell::web::SemVer::parse(VERSION)),
      .authors = "Pellary",
      .description = "Pellary dealer app for Windows",
      .package_name = "pellary",
  };
}

}  // namespace

shell::AppContext build_app_context(shell::AssetStore assets, const IconLoader& load_icon) {
  shell::AppContext context;
  context.config = app_config();
  context.assets = std::move(assets);
  // An empty loader skips the icon. A loader that returns an error also leaves default_window_icon
  // at its default value.
  if (load_icon) {
    if (auto icon = load_icon()) context.default_window_icon = std::move(*icon);
  }
  context.info = app_info();
  context.permission_catalogue = build_permission_catalogue();
  // Must follow the catalogue assignment, since the table is resolved from
  // context.permission_catalogue.
  context.access_table = build_access_table(context.permission_catalogue);
  context.has_app_manifest = false;
  context.page_api_scripts = shell::page_api_scripts();
  return context;
}

}  // namespace config

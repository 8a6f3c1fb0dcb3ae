// The application context as the shell receives it, and the checks its access table makes.
#include "config/app_context.h"

#include <gtest/gtest.h>

#include "config/app_url.h"
#include "config/fatal_parse.h"
#include "shell/acl/capability_registry.h"
#include "shell/web/semver.h"

namespace config {
namespace {

// A loader that succeeds with a 2 × 2 RGBA image, which takes 2 × 2 × 4 = 16 bytes.
std::expected<shell::IconImage, shell::Error> small_icon() {
  return shell::IconImage{std::vector<std::uint8_t>(16, 0xff), 2, 2};
}

// A loader that fails, used to check that the context is still built.
std::expected<shell::IconImage, shell::Error> no_icon() {
  return std::unexpected(shell::Error("monochrome icons are not supported"));
}

TEST(AppContextTest, BuiltInValues) {
  // The context is built from an empty asset store and the succeeding loader.
  const shell::AppContext context = build_app_context(shell::AssetStore{}, small_icon);
  const shell::AppConfig& config = context.config;
  EXPECT_EQ(config.product_name, "Pellary");
  EXPECT_EQ(config.version, "1.0.0");
  EXPECT_EQ(config.identifier, "in.pellary.dealer.desktop");
  EXPECT_EQ(config.frontend_address.href(), DEFAULT_APP_URL);
  EXPECT_FALSE(config.dev_address);
  EXPECT_TRUE(config.windows.empty());
  EXPECT_TRUE(config.global_page_api);
  EXPECT_FALSE(config.security.csp);
  EXPECT_FALSE(config.security.freeze_prototype);
  EXPECT_EQ(config.security.pattern, shell::IpcPattern::Direct);
  EXPECT_TRUE(config.security.capabilities.empty());
  EXPECT_TRUE(config.security.asset_scope.empty());
  EXPECT_EQ(config.bundle.icons,
            (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                      "icons/128x128@2x.png", "icons/icon.png", "icons/icon.ico"}));
  EXPECT_EQ(config.bundle.webview_runtime, shell::WebviewRuntime::SystemInstalled);

  // Only deep-link has plugin settings. opener, window-state and single-instance have none, even
  // though opener's commands are granted.
  ASSERT_EQ(config.plugins.size(), 1u);
  EXPECT_EQ(config.plugins.at("deep-link"),
            nlohmann::json::parse(R"({"desktop":{"schemes":["in.pellary.dealer"]}})"));
  for (const char* facility : {"opener", "window-state", "single-instance"})
    EXPECT_FALSE(config.plugins.contains(facility)) << facility;

  EXPECT_EQ(context.info.name, "Pellary");
  EXPECT_EQ(context.info.version.to_string(), "1.0.0");
  EXPECT_EQ(context.info.version.to_string(), config.version);
  EXPECT_EQ(context.info.authors, "Pellary");
  EXPECT_EQ(context.info.description, "Pellary dealer app for Windows");
  EXPECT_EQ(context.info.package_name, "pellary");

  ASSERT_TRUE(context.default_window_icon);
  EXPECT_EQ(context.default_window_icon->width, 2u);
  // 13 manifests and 95 allowed commands agree with the catalogue and access table tests, and both
  // scope caches start empty.
  EXPECT_EQ(context.permission_catalogue.size(), 13u);
  EXPECT_EQ(context.access_table.allowed_commands.size(), 95u);
  EXPECT_TRUE(context.command_scope_cache.empty());
  EXPECT_TRUE(context.global_scope_cache.empty());
  EXPECT_FALSE(context.has_app_manifest);
  EXPECT_TRUE(context.page_api_scripts);

  // With an empty store every lookup misses, the empty name included, and no page has CSP hashes.
  EXPECT_FALSE(context.assets.get("index.html"));
  EXPECT_FALSE(context.assets.get(""));
  EXPECT_TRUE(context.assets.files().empty());
  EXPECT_TRUE(context.assets.csp_hashes("index.html").empty());
}

TEST(AppContextTest, IconFailureLeavesTheIconOut) {
  // The failing loader does not fail the build; only the icon is left unset.
  EXPECT_FALSE(build_app_context(shell::AssetStore{}, no_icon).default_window_icon);
}

TEST(AppContextTest, PageCommandsOfTheMainWindow) {
  shell::AppContext context = build_app_context(shell::AssetStore{}, no_icon);
  // The registry is made from this context, so these checks use the same access table as the
  // built-in values above.
  const auto registry = shell::make_capability_registry(context);
  // Each case asks whether a command sent from a window's page at an address is admitted. Port 443
  // is the https default and matches, while 8443 does not. Another window label, another host, a
  // command in the wrong case or with an extra segment, and commands with no grant are all
  // refused. The local page address is admitted through the local grant.
  struct Case {
    std::string command;
    std::string window;
    std::string page;
    bool admitted;
  } const cases[] = {
      {"plugin:window|title", "main", "https://dealer.pellary.in/orders", true},
      {"plugin:window|title", "main", "https://dealer.pellary.in:443/", true},
      {"plugin:window|title", "settings", "https://dealer.pellary.in/", false},
      {"plugin:window|title", "main", "https://dealer.pellary.in:8443/", false},
      {"plugin:window|title", "main", "https://evil.example/", false},
      {"plugin:window|title", "main", "https://shell.localhost/", true},
      {"plugin:window|Title", "main", "https://dealer.pellary.in/", false},
      {"plugin:window|title|x", "main", "https://dealer.pellary.in/", false},
      {"plugin:tray|new", "main", "https://dealer.pellary.in/", true},
      {"plugin:opener|open_url", "main", "https://dealer.pellary.in/", true},
      {"plugin:opener|open_path", "main", "https://dealer.pellary.in/", false},
      {"plugin:deep-link|get_current", "main", "https://dealer.pellary.in/", true},
      {"plugin:deep-link|register", "main", "https://dealer.pellary.in/", false},
      {"plugin:window-state|filename", "main", "https://dealer.pellary.in/", false},
      {"plugin:window-state|save_window_state", "main", "https://dealer.pellary.in/", false},
      {"plugin:window|start_dragging", "main", "https://dealer.pellary.in/", false},
      {"plugin:window|internal_toggle_maximize", "main", "https://dealer.pellary.in/", true},
      {"plugin:app|exit", "main", "https://dealer.pellary.in/", false},
  };
  for (const Case& c : cases) {
    // The window label is passed as both the window and the webview label. classify turns the page
    // address into the context that the grants are matched against.
    auto grants = registry->resolve(c.command, c.window, c.window, registry->classify(c.page));
    EXPECT_EQ(grants.has_value(), c.admitted) << c.command << " " << c.window << " " << c.page;
  }
  EXPECT_FALSE(registry->has_app_manifest());
}

TEST(AppContextDeathTest, BuiltInValueThatDoesNotParseStopsTheProcess) {
  // unwrap_built_in ends the process with this message prefix when a built-in value fails to
  // parse. Port 99999 is out of range, and 1.0 has no patch number.
  EXPECT_DEATH((void)unwrap_built_in(shell::web::Url::parse("https://dealer.pellary.in:99999/")),
               "built-in value failed to parse: ");
  EXPECT_DEATH((void)unwrap_built_in(shell::web::SemVer::parse("1.0")),
               "built-in value failed to parse: ");
}

}  // namespace
}  // namespace config

// The application context: everything the shell needs from the program that is fixed when the
// program is built (configuration, package information, icon, access rules, page API scripts,
// embedded files). Built once per process and handed to the shell's builder by value.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/acl/access_table.h"
#include "shell/acl/capability_registry.h"
#include "shell/acl/catalogue.h"
#include "shell/acl/scope_cache.h"
#include "shell/runtime/icon_image.h"
#include "shell/web/semver.h"
#include "shell/web/url.h"

namespace shell {

// A window the configuration declares; the shell creates these at start-up.
struct WindowConfig {
  std::string label;
  std::string title;
  std::string address;
};

// How pages reach the command bridge: directly, or through an isolating frame.
enum class IpcPattern { Direct, Isolation };

// Whether the web view runtime is the one installed on the system or a fixed copy.
enum class WebviewRuntime { SystemInstalled, Fixed };

struct SecurityConfig {
  std::optional<std::string> csp;
  bool freeze_prototype = false;
  IpcPattern pattern = IpcPattern::Direct;
  std::vector<std::string> capabilities;
  std::vector<std::filesystem::path> asset_scope;
};

struct BundleConfig {
  std::vector<std::string> icons;
  WebviewRuntime webview_runtime = WebviewRuntime::SystemInstalled;
};

struct AppConfig {
  std::optional<std::string> product_name;
  std::optional<std::string> version;
  std::string identifier;
  web::Url frontend_address;
  std::optional<web::Url> dev_address;
  std::vector<WindowConfig> windows;
  bool global_page_api = false;
  SecurityConfig security;
  BundleConfig bundle;
  // Facility name to its configuration; a facility without an entry gets JSON null.
  std::unordered_map<std::string, nlohmann::json> plugins;
};

struct AppInfo {
  std::string name;
  web::SemVer version;
  std::string_view authors;
  std::string_view description;
  std::string_view package_name;
};

// The application's embedded files: path to stored bytes, content-security hashes for all pages
// and per page.
class AssetStore {
 public:
  AssetStore() = default;
  AssetStore(std::map<std::string, std::vector<std::uint8_t>, std::less<>> files,
             std::vector<std::string> global_hashes,
             std::map<std::string, std::vector<std::string>, std::less<>> page_hashes);

  // The stored bytes of `path`; the view lives as long as the store.
  std::optional<std::span<const std::uint8_t>> get(std::string_view path) const;
  std::vector<std::string> files() const;
  // The hashes for every page followed by those of `page`.
  std::vector<std::string> csp_hashes(std::string_view page) const;

 private:
  std::map<std::string, std::vector<std::uint8_t>, std::less<>> files_;
  std::vector<std::string> global_hashes_;
  std::map<std::string, std::vector<std::string>, std::less<>> page_hashes_;
};

// Scripts the shell adds to every web view's top-level document, in this order.
using GlobalApiScripts = std::vector<std::string_view>;

struct AppContext {
  AppConfig config;
  AppInfo info;
  std::optional<IconImage> default_window_icon;
  PermissionCatalogue permission_catalogue;
  AccessTable access_table;
  CommandScopeCache command_scope_cache;
  GlobalScopeCache global_scope_cache;
  bool has_app_manifest = false;
  AssetStore assets;
  std::optional<GlobalApiScripts> page_api_scripts;
};

// Moves the access-control members (catalogue, table, scope caches, flag) out of the context.
std::unique_ptr<CapabilityRegistry> make_capability_registry(AppContext& context);

}  // namespace shell

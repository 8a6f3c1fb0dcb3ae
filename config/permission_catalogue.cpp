/*
 * Builds the permission catalogue, a map from plugin name ("core", "core:app", … "opener",
 * "window-state") to that plugin's manifest. Most manifests come from command_manifest. It gives
 * each command an allow- permission and a deny- permission, named by the command with underscores
 * turned into hyphens. It also adds a default set listing which allow- permissions "default"
 * grants. The core manifest has no permissions of its own; its default set names the core
 * sub-plugins' defaults. The opener adds one scoped permission of URL patterns.
 * allow_permission_name and deny_permission_name expose the naming rule, so other code can derive
 * the same keys.
 */
#include "config/permission_catalogue.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace config {
namespace {

using Names = std::initializer_list<std::string_view>;

// Only the command part is rewritten; the offset past the prefix leaves the prefix's own
// characters untouched. Example: "allow-" plus "set_as_app_menu" gives "allow-set-as-app-menu".
std::string permission_name(std::string_view prefix, std::string_view command) {
  std::string name(prefix);
  name += command;
  std::ranges::replace(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), '_',
                       '-');
  return name;
}

shell::PermissionSet default_set(Names members) {
  // The set is always named "default", and its members are copied in the order given.
  return shell::PermissionSet{"default", "", {members.begin(), members.end()}};
}

void insert_permission(shell::PermissionManifest& manifest, shell::Permission permission) {
  // The key is copied before `permission` is moved into the map. Because insert_or_assign is used,
  // a later permission with the same identifier replaces the earlier one.
  std::string key = permission.identifier;
  manifest.permissions.insert_or_assign(std::move(key), std::move(permission));
}

// Every command gets an "allow-" permission that allows it alone and a "deny-" permission that
// denies it alone.
shell::PermissionManifest command_manifest(Names commands, Names default_members) {
  shell::PermissionManifest manifest;
  // Example: commands {"exit"} yield "allow-exit", allowing only "exit", and "deny-exit", denying
  // only "exit".
  for (std::string_view command : commands) {
    shell::Permission allow;
    allow.identifier = allow_permission_name(command);
    allow.commands_allowed = {std::string(command)};
    insert_permission(manifest, std::move(allow));
  }
  for (std::string_view command : commands) {
    shell::Permission deny;
    deny.identifier = deny_permission_name(command);
    deny.commands_denied = {std::string(command)};
    insert_permission(manifest, std::move(deny));
  }
  // Default members are taken as written and are not checked against the generated names here. A
  // misspelt member would simply name no permission in this manifest.
  manifest.default_set = default_set(default_members);
  return manifest;
}

shell::PermissionManifest core_manifest() {
  shell::PermissionManifest manifest;
  // These names have the form "<catalogue key>:default". Each of the nine keys is registered by
  // build_permission_catalogue, so "core:default" refers to each sub-plugin's own default set.
  manifest.default_set =
      default_set({"core:path:default", "core:event:default", "core:window:default",
                   "core:webview:default", "core:app:default", "core:image:default",
                   "core:resources:default", "core:menu:default", "core:tray:default"});
  return manifest;
}

// Sixteen commands, of which the default set allows eight. Hiding, showing, exit, the data-store
// commands, theme, dock visibility and the default window icon each need an explicit allow- grant.
shell::PermissionManifest app_manifest() {
  return command_manifest(
      {"app_hide", "app_show", "bundle_type", "default_window_icon", "exit",
       "fetch_data_store_identifiers", "identifier", "name", "register_listener",
       "remove_data_store", "remove_listener", "set_app_theme", "set_dock_visibility",
       "shell_version", "supports_multiple_windows", "version"},
      {"allow-version", "allow-name", "allow-shell-version", "allow-identifier",
       "allow-bundle-type", "allow-register-listener", "allow-remove-listener",
       "allow-supports-multiple-windows"});
}

shell::PermissionManifest event_manifest() {
  // All four event commands are in the default set.
  return command_manifest({"emit", "emit_to", "listen", "unlisten"},
                          {"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"});
}

shell::PermissionManifest image_manifest() {
  // All five image commands are in the default set.
  return command_manifest(
      {"from_bytes", "from_path", "new", "rgba", "size"},
      {"allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size"});
}

shell::PermissionManifest menu_manifest() {
  // The default set lists an allow- permission for every one of the 22 menu commands.
  return command_manifest({"append",
                           "create_default",
                           "get",
                           "insert",
                           "is_checked",
                           "is_enabled",
                           "items",
                           "new",
                           "popup",
                           "prepend",
                           "remove",
                           "remove_at",
                           "set_accelerator",
                           "set_as_app_menu",
                           "set_as_help_menu_for_nsapp",
                           "set_as_window_menu",
                           "set_as_windows_menu_for_nsapp",
                           "set_checked",
                           "set_enabled",
                           "set_icon",
                           "set_text",
                           "text"},
                          {"allow-new",
                           "allow-append",
                           "allow-prepend",
                           "allow-insert",
                           "allow-remove",
                           "allow-remove-at",
                           "allow-items",
                           "allow-get",
                           "allow-popup",
                           "allow-create-default",
                           "allow-set-as-app-menu",
                           "allow-set-as-window-menu",
                           "allow-text",
                           "allow-set-text",
                           "allow-is-enabled",
                           "allow-set-enabled",
                           "allow-set-accelerator",
                           "allow-set-as-windows-menu-for-nsapp",
                           "allow-set-as-help-menu-for-nsapp",
                           "allow-is-checked",
                           "allow-set-checked",
                           "allow-set-icon"});
}

shell::PermissionManifest path_manifest() {
  // All eight path commands are in the default set.
  return command_manifest(
      {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
       "resolve_directory"},
      {"allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join", "allow-dirname",
       "allow-extname", "allow-basename", "allow-is-absolute"});
}

shell::PermissionManifest resources_manifest() {
  // One command, allowed by default.
  return command_manifest({"close"}, {"allow-close"});
}

shell::PermissionManifest tray_manifest() {
  // All twelve tray commands are in the default set.
  return command_manifest(
      {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
       "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
       "set_title", "set_tooltip", "set_visible"},
      {"allow-new", "allow-get-by-id", "allow-remove-by-id", "allow-set-icon", "allow-set-menu",
       "allow-set-tooltip", "allow-set-title", "allow-set-visible", "allow-set-temp-dir-path",
       "allow-set-icon-as-template", "allow-set-icon-with-as-template",
       "allow-set-show-menu-on-left-click"});
}

shell::PermissionManifest webview_manifest() {
  // Of eighteen commands, the default set allows only listing webviews, reading position and size,
  // and toggling devtools. Creating, closing, moving, resizing, zooming and printing need explicit
  // allow- grants.
  return command_manifest(
      {"clear_all_browsing_data", "create_webview", "create_webview_window", "get_all_webviews",
       "internal_toggle_devtools", "print", "reparent", "set_webview_auto_resize",
       "set_webview_background_color", "set_webview_focus", "set_webview_position",
       "set_webview_size", "set_webview_zoom", "webview_close", "webview_hide", "webview_position",
       "webview_show", "webview_size"},
      {"allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
       "allow-internal-toggle-devtools"});
}

shell::PermissionManifest window_manifest() {
  // Seventy-nine commands, with 28 in the default set. Those 28 are state queries plus
  // internal_toggle_maximize; every set_ command, show, hide, close, create, destroy and the
  // dragging commands need an explicit allow- grant.
  return command_manifest({"activity_name",
                           "available_monitors",
                           "center",
                           "close",
                           "create",
                           "current_monitor",
                           "cursor_position",
                           "destroy",
                           "get_all_windows",
                           "hide",
                           "inner_position",
                           "inner_size",
                           "internal_toggle_maximize",
                           "is_always_on_top",
                           "is_closable",
                           "is_decorated",
                           "is_enabled",
                           "is_focused",
                           "is_fullscreen",
                           "is_maximizable",
                           "is_maximized",
                           "is_minimizable",
                           "is_minimized",
                           "is_resizable",
                           "is_visible",
                           "maximize",
                           "minimize",
                           "monitor_from_point",
                           "outer_position",
                           "outer_size",
                           "primary_monitor",
                           "request_user_attention",
                           "scale_factor",
                           "scene_identifier",
                           "set_always_on_bottom",
                           "set_always_on_top",
                           "set_background_color",
                           "set_badge_count",
                           "set_badge_label",
                           "set_closable",
                           "set_content_protected",
                           "set_cursor_grab",
                           "set_cursor_icon",
                           "set_cursor_position",
                           "set_cursor_visible",
                           "set_decorations",
                           "set_effects",
                           "set_enabled",
                           "set_focus",
                           "set_focusable",
                           "set_fullscreen",
                           "set_fullscreen_on_monitor",
                           "set_icon",
                           "set_ignore_cursor_events",
                           "set_max_size",
                           "set_maximizable",
                           "set_min_size",
                           "set_minimizable",
                           "set_overlay_icon",
                           "set_position",
                           "set_progress_bar",
                           "set_resizable",
                           "set_shadow",
                           "set_simple_fullscreen",
                           "set_size",
                           "set_size_constraints",
                           "set_skip_taskbar",
                           "set_theme",
                           "set_title",
                           "set_title_bar_style",
                           "set_visible_on_all_workspaces",
                           "show",
                           "start_dragging",
                           "start_resize_dragging",
                           "theme",
                           "title",
                           "toggle_maximize",
                           "unmaximize",
                           "unminimize"},
                          {"allow-get-all-windows",    "allow-scale-factor",
                           "allow-inner-position",     "allow-outer-position",
                           "allow-inner-size",         "allow-outer-size",
                           "allow-is-fullscreen",      "allow-is-minimized",
                           "allow-is-maximized",       "allow-is-focused",
                           "allow-is-decorated",       "allow-is-resizable",
                           "allow-is-maximizable",     "allow-is-minimizable",
                           "allow-is-closable",        "allow-is-visible",
                           "allow-is-enabled",         "allow-title",
                           "allow-current-monitor",    "allow-primary-monitor",
                           "allow-monitor-from-point", "allow-available-monitors",
                           "allow-cursor-position",    "allow-theme",
                           "allow-is-always-on-top",   "allow-activity-name",
                           "allow-scene-identifier",   "allow-internal-toggle-maximize"});
}

shell::PermissionManifest deep_link_manifest() {
  // Only reading the current deep link is allowed by default. Registering and unregistering the
  // scheme need explicit grants.
  return command_manifest({"get_current", "is_registered", "register", "unregister"},
                          {"allow-get-current"});
}

// The addresses the opener may hand to the system unless a capability says otherwise.
shell::Permission opener_default_urls() {
  // The permission allows no command; it only carries a scope. emplace makes the scope present
  // before the entries are added, and each entry has the form {"url": pattern}.
  shell::Permission permission;
  permission.identifier = "allow-default-urls";
  permission.scope_allowed.emplace();
  for (std::string_view pattern : {"mailto:*", "tel:*", "http://*", "https://*"}) {
    nlohmann::json entry = nlohmann::json::object();
    entry["url"] = pattern;
    permission.scope_allowed->push_back(std::move(entry));
  }
  return permission;
}

shell::PermissionManifest opener_manifest() {
  // "allow-default-urls" is in the default set but is not generated from the command list, so it
  // is inserted on the next line. Without that insert, the default set would name a permission
  // missing from this manifest.
  auto manifest =
      command_manifest({"open_path", "open_url", "reveal_item_in_dir"},
                       {"allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"});
  insert_permission(manifest, opener_default_urls());
  return manifest;
}

shell::PermissionManifest window_state_manifest() {
  // All three window-state commands are in the default set.
  return command_manifest({"filename", "restore_state", "save_window_state"},
                          {"allow-filename", "allow-restore-state", "allow-save-window-state"});
}

}  // namespace

std::string allow_permission_name(std::string_view command) {
  // Exposed so other code builds the same keys as the manifests. For example, "open_url" gives
  // "allow-open-url".
  return permission_name("allow-", command);
}

std::string deny_permission_name(std::string_view command) {
  return permission_name("deny-", command);
}

shell::PermissionCatalogue build_permission_catalogue() {
  // Thirteen distinct keys, so no insert_or_assign here replaces an earlier manifest. Core
  // sub-plugins use "core:<name>" keys, matching the names in core's default set.
  shell::PermissionCatalogue catalogue;
  catalogue.insert_or_assign("core", core_manifest());
  catalogue.insert_or_assign("core:app", app_manifest());
  catalogue.insert_or_assign("core:event", event_manifest());
  catalogue.insert_or_assign("core:image", image_manifest());
  catalogue.insert_or_assign("core:menu", menu_manifest());
  catalogue.insert_or_assign("core:path", path_manifest());
  catalogue.insert_or_assign("core:resources", resources_manifest());
  catalogue.insert_or_assign("core:tray", tray_manifest());
  catalogue.insert_or_assign("core:webview", webview_manifest());
  catalogue.insert_or_assign("core:window", window_manifest());
  catalogue.insert_or_assign("deep-link", deep_link_manifest());
  catalogue.insert_or_assign("opener", opener_manifest());
  catalogue.insert_or_assign("window-state", window_state_manifest());
  return catalogue;
}

}  // namespace config

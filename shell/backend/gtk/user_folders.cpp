/*
 * Resolves the user's config, data and cache base folders. Each folder kind maps to an XDG
 * variable and a default below the home folder. The lookup takes the variable when it holds an
 * absolute path, else builds the default from $HOME. The one-argument form runs the same logic
 * over the process environment, with GLib's home folder standing in for an unset $HOME.
 */
#include "shell/backend/gtk/user_folders.h"

#include <glib.h>

#include <cstdlib>

namespace shell::gtk {

namespace {

struct FolderRule {
  const char* variable;
  const char* default_below_home;
};

FolderRule rule_for(UserFolder folder) {
  switch (folder) {
    case UserFolder::RoamingConfig:
      return {"XDG_CONFIG_HOME", ".config"};
    case UserFolder::LocalData:
      return {"XDG_DATA_HOME", ".local/share"};
    case UserFolder::Cache:
      return {"XDG_CACHE_HOME", ".cache"};
  }
  // Reached only for a value outside the three handled cases; such a value gets the data folder.
  return {"XDG_DATA_HOME", ".local/share"};
}

}  // namespace

std::expected<std::filesystem::path, Error> user_base_folder(UserFolder folder,
                                                             const EnvironmentLookup& environment) {
  const FolderRule rule = rule_for(folder);
  // A relative value is invalid by the XDG rules and must be ignored.
  if (auto value = environment(rule.variable); value && !value->empty() && value->front() == '/')
    return std::filesystem::path(*value);
  auto home = environment("HOME");
  // A relative or empty $HOME is refused like a missing one, so the result is always absolute.
  if (!home || home->empty() || home->front() != '/')
    return std::unexpected(Error("cannot find the home folder"));
  return std::filesystem::path(*home) / rule.default_below_home;
}

std::expected<std::filesystem::path, Error> user_base_folder(UserFolder folder) {
  return user_base_folder(folder, [](const char* name) -> std::optional<std::string> {
    if (const char* value = std::getenv(name)) return std::string(value);
    if (std::string_view(name) == "HOME") {
      if (const char* home = g_get_home_dir()) return std::string(home);
    }
    return std::nullopt;
  });
}

}  // namespace shell::gtk

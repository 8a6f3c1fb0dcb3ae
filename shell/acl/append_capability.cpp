#include "shell/acl/append_capability.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "shell/acl/permission_name.h"
#include "shell/acl/resolve.h"

namespace shell {
namespace {

bool holds_on_this_platform(const std::optional<std::vector<TargetPlatform>>& platforms) {
  return !platforms || std::ranges::find(*platforms, current_platform()) != platforms->end();
}

std::expected<std::vector<LabelPattern>, Error> compile_labels(
    const std::vector<std::string>& texts) {
  std::vector<LabelPattern> patterns;
  patterns.reserve(texts.size());
  for (const std::string& text : texts) {
    auto pattern = LabelPattern::compile(text);
    if (!pattern) return std::unexpected(pattern.error());
    patterns.push_back(std::move(*pattern));
  }
  return patterns;
}

// One grant per execution context of the capability: local first, then each remote pattern.
std::expected<std::vector<CommandGrant>, Error> grant_templates(
    const RuntimeCapability& capability) {
  auto windows = compile_labels(capability.windows);
  if (!windows) return std::unexpected(windows.error());
  auto webviews = compile_labels(capability.webviews);
  if (!webviews) return std::unexpected(webviews.error());

  std::vector<CommandGrant> grants;
  if (capability.local) grants.push_back({ExecutionContext::local(), *windows, *webviews, {}});
  for (const std::string& text : capability.remote_urls) {
    auto pattern = RemoteOriginPattern::compile(text);
    if (!pattern) return std::unexpected(pattern.error());
    grants.push_back({ExecutionContext::remote_matching(std::move(*pattern)), *windows, *webviews,
                      std::nullopt});
  }
  return grants;
}

std::string facility_of(const std::optional<std::string>& manifest_key) {
  constexpr std::string_view core_prefix = "core:";
  if (!manifest_key) return {};
  std::string_view key = *manifest_key;
  if (key.starts_with(core_prefix)) key.remove_prefix(core_prefix.size());
  return std::string(key);
}

void append_values(std::vector<nlohmann::json>& to,
                   const std::optional<std::vector<nlohmann::json>>& values) {
  if (values) to.insert(to.end(), values->begin(), values->end());
}

bool has_scope_values(const Permission& permission) {
  return (permission.scope_allowed && !permission.scope_allowed->empty()) ||
         (permission.scope_denied && !permission.scope_denied->empty());
}

}  // namespace

std::expected<AppendOutcome, Error> append_capability(AccessTable& table,
                                                      const PermissionCatalogue& catalogue,
                                                      const RuntimeCapability& capability) {
  if (!holds_on_this_platform(capability.platforms)) return AppendOutcome{};

  auto templates = grant_templates(capability);
  if (!templates) return std::unexpected(templates.error());

  // Resolve every name before touching the table, so a failure leaves it as it was.
  std::vector<ResolvedPermission> resolved;
  for (const std::string& name : capability.permissions) {
    auto permissions = resolve_permission_name(catalogue, name);
    if (!permissions) return std::unexpected(Error(permissions.error().describe()));
    std::ranges::move(*permissions, std::back_inserter(resolved));
  }

  AppendOutcome outcome;
  std::uint64_t next_scope_id =
      table.command_scopes.empty() ? 1 : table.command_scopes.rbegin()->first + 1;
  for (const ResolvedPermission& entry : resolved) {
    const Permission& permission = entry.permission;
    if (!holds_on_this_platform(permission.platforms)) continue;

    const bool has_commands =
        !permission.commands_allowed.empty() || !permission.commands_denied.empty();
    if (!has_commands) {
      if (!has_scope_values(permission)) continue;
      ScopeLists& scope = table.global_scopes[facility_of(entry.manifest_key)];
      append_values(scope.allowed, permission.scope_allowed);
      append_values(scope.denied, permission.scope_denied);
      outcome.global_scopes_changed = true;
      continue;
    }

    std::optional<std::uint64_t> scope_id;
    if (has_scope_values(permission)) {
      scope_id = next_scope_id++;
      ScopeLists& scope = table.command_scopes[*scope_id];
      append_values(scope.allowed, permission.scope_allowed);
      append_values(scope.denied, permission.scope_denied);
    }
    auto append_grants = [&](auto& commands, const std::vector<std::string>& names) {
      for (const std::string& command : names) {
        auto& grants = commands[command_key(entry.manifest_key, command)];
        for (const CommandGrant& grant : *templates) {
          grants.push_back(grant);
          grants.back().scope_id = scope_id;
        }
      }
    };
    append_grants(table.allowed_commands, permission.commands_allowed);
    append_grants(table.denied_commands, permission.commands_denied);
  }
  return outcome;
}

}  // namespace shell

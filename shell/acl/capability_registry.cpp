#include "shell/acl/capability_registry.h"

#include <algorithm>
#include <utility>

#include "shell/acl/append_capability.h"
#include "shell/platform/fatal.h"

namespace shell {
namespace {

bool any_matches(const std::vector<LabelPattern>& patterns, std::string_view label) {
  return std::ranges::any_of(patterns, [label](const LabelPattern& p) { return p.matches(label); });
}

bool context_matches(const ExecutionContext& context, const PageKind& page) {
  if (context.is_local()) return page.is_local();
  if (page.is_local()) return false;
  const web::Url* address = page.remote_address();
  return address && context.remote->matches(*address);
}

}  // namespace

bool grant_matches(const CommandGrant& grant, const PageKind& page, std::string_view webview_label,
                   std::string_view window_label) {
  if (!context_matches(grant.context, page)) return false;
  return any_matches(grant.webviews, webview_label) || any_matches(grant.windows, window_label);
}

void MatchingGrants::add(const CommandGrant& grant) {
  if (size_ < first_.size())
    first_[size_] = &grant;
  else
    more_.push_back(&grant);
  ++size_;
}

CapabilityRegistry::CapabilityRegistry(PermissionCatalogue catalogue, AccessTable table,
                                       bool has_app_manifest, web::Url frontend_address,
                                       std::vector<std::string> custom_protocols)
    : catalogue_(std::move(catalogue)),
      table_(std::make_shared<const AccessTable>(std::move(table))),
      has_app_manifest_(has_app_manifest),
      frontend_address_(std::move(frontend_address)),
      custom_protocols_(std::move(custom_protocols)) {}

void CapabilityRegistry::preload_scopes(CommandScopeCache command_scopes,
                                        GlobalScopeCache global_scopes) {
  main_thread_.check();
  command_scope_cache_ = std::move(command_scopes);
  global_scope_cache_ = std::move(global_scopes);
}

PageKind CapabilityRegistry::classify(std::string_view page_address) const {
  return classify_page(page_address, frontend_address_, custom_protocols_);
}

PageKind CapabilityRegistry::classify(const web::Url& page_address) const {
  return classify_page(page_address, frontend_address_, custom_protocols_);
}

std::optional<MatchingGrants> CapabilityRegistry::resolve(std::string_view command,
                                                          std::string_view webview_label,
                                                          std::string_view window_label,
                                                          const PageKind& page) const {
  main_thread_.check();
  MatchingGrants matching;
  matching.table_ = table_;
  const AccessTable& table = *matching.table_;
  // A denial refuses every page of its execution context, whatever the labels.
  if (auto denied = table.denied_commands.find(command); denied != table.denied_commands.end()) {
    for (const CommandGrant& grant : denied->second)
      if (context_matches(grant.context, page)) return std::nullopt;
  }
  auto allowed = table.allowed_commands.find(command);
  if (allowed == table.allowed_commands.end()) return std::nullopt;
  for (const CommandGrant& grant : allowed->second)
    if (grant_matches(grant, page, webview_label, window_label)) matching.add(grant);
  if (matching.empty()) return std::nullopt;
  return matching;
}

bool CapabilityRegistry::has_app_manifest() const {
  main_thread_.check();
  return has_app_manifest_;
}

void CapabilityRegistry::add_capability(const RuntimeCapability& capability) {
  main_thread_.check();
  // Checks that are running hold the current table; they keep it while this grows a copy.
  auto grown = std::make_shared<AccessTable>(*table_);
  auto outcome = append_capability(*grown, catalogue_, capability);
  if (!outcome)
    fail_fast("capability `" + capability.identifier +
              "` could not be added: " + outcome.error().debug());
  table_ = std::move(grown);
  if (outcome->global_scopes_changed) global_scope_cache_.clear();
}

AccessTable CapabilityRegistry::snapshot() const {
  main_thread_.check();
  return *table_;
}

}  // namespace shell

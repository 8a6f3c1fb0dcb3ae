/*
 * AssetStore keeps the embedded files and content-security hashes, and make_capability_registry
 * builds the access-control registry from the context. The maps use std::less<>, so a lookup by
 * string_view needs no temporary string. make_capability_registry moves the catalogue, table and
 * scope caches out of the context, which leaves those members spent once it has run.
 */
#include "shell/runtime/context.h"

#include <utility>

namespace shell {

AssetStore::AssetStore(std::map<std::string, std::vector<std::uint8_t>, std::less<>> files,
                       std::vector<std::string> global_hashes,
                       std::map<std::string, std::vector<std::string>, std::less<>> page_hashes)
    : files_(std::move(files)),
      global_hashes_(std::move(global_hashes)),
      page_hashes_(std::move(page_hashes)) {}

std::optional<std::span<const std::uint8_t>> AssetStore::get(std::string_view path) const {
  auto found = files_.find(path);
  if (found == files_.end()) return std::nullopt;
  // The span points into the stored vector and stays valid while the store is neither changed nor
  // destroyed.
  return std::span<const std::uint8_t>(found->second);
}

std::vector<std::string> AssetStore::files() const {
  std::vector<std::string> paths;
  paths.reserve(files_.size());
  // The map is ordered, so the paths come back sorted.
  for (const auto& [path, bytes] : files_) paths.push_back(path);
  return paths;
}

std::unique_ptr<CapabilityRegistry> make_capability_registry(AppContext& context) {
  auto registry = std::make_unique<CapabilityRegistry>(
      std::move(context.permission_catalogue), std::move(context.access_table),
      context.has_app_manifest, context.config.frontend_address);
  registry->preload_scopes(std::move(context.command_scope_cache),
                           std::move(context.global_scope_cache));
  return registry;
}

std::vector<std::string> AssetStore::csp_hashes(std::string_view page) const {
  // A page with no entry of its own gets only the global hashes.
  std::vector<std::string> hashes = global_hashes_;
  if (auto found = page_hashes_.find(page); found != page_hashes_.end())
    hashes.insert(hashes.end(), found->second.begin(), found->second.end());
  return hashes;
}

}  // namespace shell

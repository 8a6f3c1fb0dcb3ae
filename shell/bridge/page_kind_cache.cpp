#include "shell/bridge/page_kind_cache.h"

#include "shell/acl/capability_registry.h"

namespace shell {

std::shared_ptr<const PageKind> PageKindCache::classify(const CapabilityRegistry& registry,
                                                        std::string_view webview_label,
                                                        std::string_view page_address) {
  {
    std::lock_guard lock(mutex_);
    if (auto found = by_webview_.find(webview_label);
        found != by_webview_.end() && found->second.address == page_address) {
      return found->second.kind;
    }
  }
  // Parsed outside the lock; two calls racing on a new address both classify it, alike.
  auto kind = std::make_shared<const PageKind>(registry.classify(page_address));
  std::lock_guard lock(mutex_);
  Entry& entry = by_webview_[std::string(webview_label)];
  entry.address = std::string(page_address);
  entry.kind = kind;
  return kind;
}

}  // namespace shell

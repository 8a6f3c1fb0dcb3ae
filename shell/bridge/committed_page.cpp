/*
 * Makes the shared, immutable page records the access check reads. `commit_page` classifies an
 * address once, when a web view commits it. `sender_page` reuses that record for each message
 * whose source is empty or equal to it, and otherwise classifies the source text on its own.
 * Neither function returns null: a missing address gives an empty, remote record.
 */
#include "shell/bridge/committed_page.h"

#include "shell/acl/capability_registry.h"

namespace shell {

std::shared_ptr<const CommittedPage> commit_page(const CapabilityRegistry& registry,
                                                 const std::optional<web::Url>& address) {
  if (!address)
    return std::make_shared<const CommittedPage>(CommittedPage{{}, PageKind::remote(std::nullopt)});
  return std::make_shared<const CommittedPage>(
      CommittedPage{address->href(), registry.classify(*address)});
}

std::shared_ptr<const CommittedPage> sender_page(
    const CapabilityRegistry& registry, const std::shared_ptr<const CommittedPage>& committed,
    std::string_view source) {
  // The comparison is against the serialized address, so a source written differently from
  // `href()` is classified again instead of reused.
  if (committed && (source.empty() || source == committed->address)) return committed;
  if (source.empty())
    return std::make_shared<const CommittedPage>(CommittedPage{{}, PageKind::remote(std::nullopt)});
  return std::make_shared<const CommittedPage>(
      CommittedPage{std::string(source), registry.classify(source)});
}

}  // namespace shell

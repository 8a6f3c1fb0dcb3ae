// The top-level page a web view has committed, and what kind of page it is for the access check.
// Classifying means parsing and matching an address, so it is done once per committed address,
// when the backend reports it, and every page message of that page uses the result.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/acl/page_kind.h"
#include "shell/web/url.h"

namespace shell {

class CapabilityRegistry;

struct CommittedPage {
  std::string address;  // serialized; empty when the web view's address was not a URL
  PageKind kind;
};

// Classifies a committed address; no address is a page of nobody's (remote, matching no pattern).
std::shared_ptr<const CommittedPage> commit_page(const CapabilityRegistry& registry,
                                                 const std::optional<web::Url>& address);

// The page that sent a message: the committed one, unless the web view named another sender
// (`source`, not empty), which is then classified on its own. A message in flight while the page
// changes, or a frame's message that the web view names by its own address, is judged as the
// page it came from, never as the one shown now. No committed page and no source: nobody's.
std::shared_ptr<const CommittedPage> sender_page(
    const CapabilityRegistry& registry, const std::shared_ptr<const CommittedPage>& committed,
    std::string_view source);

}  // namespace shell

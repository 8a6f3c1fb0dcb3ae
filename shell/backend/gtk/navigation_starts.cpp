/*
 * Keeps a 16-entry ring of recent navigation starts and checks origins against the window's own
 * ones; initiator_of ranks a user gesture first, then the origin of the Referer.
 */
#include "shell/backend/gtk/navigation_starts.h"

#include <algorithm>

#include "shell/web/url.h"

namespace shell::gtk {

void RecentNavigationStarts::record(NavigationStart start) {
  starts_[next_] = std::move(start);
  // Overwrites the oldest slot: after 17 records the first one is gone.
  next_ = (next_ + 1) % kKept;
}

const NavigationStart* RecentNavigationStarts::find(std::string_view address) const {
  for (std::size_t age = 1; age <= kKept; ++age) {
    // Age 1 is the slot last written, so the newest match wins; slots never written have an empty
    // address and never match.
    const NavigationStart& start = starts_[(next_ + kKept - age) % kKept];
    if (!start.address.empty() && start.address == address) return &start;
  }
  return nullptr;
}

bool is_own_origin(const web::Origin& origin, const std::vector<web::Origin>& own_origins) {
  if (origin.opaque) return false;
  return std::ranges::any_of(own_origins, [&](const web::Origin& own) { return own == origin; });
}

bool on_own_origin(std::string_view address, const std::vector<web::Origin>& own_origins) {
  auto url = web::Url::parse(address);
  return url && is_own_origin(url->origin(), own_origins);
}

Initiator initiator_of(const NavigationStart* start, const std::vector<web::Origin>& own_origins) {
  if (!start) return Initiator::Unknown;
  if (start->user_gesture) return Initiator::UserGesture;
  if (start->referrer.empty()) return Initiator::Unknown;
  return on_own_origin(start->referrer, own_origins) ? Initiator::OwnDocument
                                                     : Initiator::OtherOrigin;
}

}  // namespace shell::gtk

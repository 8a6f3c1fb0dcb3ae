// Who started a navigation or a download. WebKitGTK names no initiating frame, so the signals are
// the user-gesture flag and the request's Referer: a document of another origin cannot make the
// Referer name an origin that is not its own.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "shell/web/url.h"

namespace shell::gtk {

struct NavigationStart {
  std::string address;
  bool user_gesture = false;
  std::string referrer;  // the request's Referer; empty when it had none
};

// The last few navigation starts, newest last. Bounded: a page that navigates frames in a loop
// pushes old entries out instead of growing it, and a start that was pushed out counts as unknown.
class RecentNavigationStarts {
 public:
  void record(NavigationStart start);
  // The newest start of this address, or nullptr.
  const NavigationStart* find(std::string_view address) const;

 private:
  static constexpr std::size_t kKept = 16;
  std::array<NavigationStart, kKept> starts_{};
  std::size_t next_ = 0;
};

enum class Initiator {
  UserGesture,  // the user clicked or typed: whoever asked, a person meant it
  OwnDocument,  // no gesture, and the Referer is on one of the own origins
  OtherOrigin,  // no gesture, and the Referer is on another origin
  Unknown,      // no gesture and no Referer (or the start is no longer known)
};

// An opaque origin in `own_origins` never matches.
Initiator initiator_of(const NavigationStart* start, const std::vector<web::Origin>& own_origins);

// Whether the origin is one of `own_origins`; an opaque origin is nobody's own.
bool is_own_origin(const web::Origin& origin, const std::vector<web::Origin>& own_origins);

// Whether the address's origin is one of `own_origins`; a blob: address has its creator's origin.
bool on_own_origin(std::string_view address, const std::vector<web::Origin>& own_origins);

}  // namespace shell::gtk

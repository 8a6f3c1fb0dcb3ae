#include "src/lib/navigation_guard.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "shell/plugins/opener/opener.h"

namespace app {
namespace {

// Pages that the web view makes itself and that carry nothing from another site.
constexpr std::array<std::string_view, 3> internal_schemes{"about", "blob", "data"};

// Only the schemes that the page bridge script itself sends out of the window. The system
// launcher would run whatever a "file:" or another program's scheme names, so a page must not be
// able to reach it through a redirect or a script assigning `location`.
constexpr std::array<std::string_view, 8> handed_over_schemes{
    "http", "https", "mailto", "tel", "whatsapp", "upi", "sms", "intent"};

bool one_of(std::string_view scheme, const auto& schemes) {
  return std::ranges::find(schemes, scheme) != schemes.end();
}

}  // namespace

bool same_origin(const shell::web::Url& app_address, const shell::web::Url& target) {
  // The parser has lower-cased schemes and hosts and put hosts in their ASCII form.
  return target.scheme() == app_address.scheme() && target.host() == app_address.host() &&
         target.port_or_default() == app_address.port_or_default();
}

NavigationVerdict judge_navigation(const shell::web::Url& app_address,
                                   const shell::web::Url& target) {
  if (same_origin(app_address, target) || one_of(target.scheme(), internal_schemes)) {
    return NavigationVerdict::Proceed;
  }
  if (one_of(target.scheme(), handed_over_schemes)) {
    return NavigationVerdict::HandToSystem;
  }
  return NavigationVerdict::Cancel;
}

bool navigation_guard(const shell::AppHandle& app, const shell::web::Url& app_address,
                      const shell::web::Url& target) {
  switch (judge_navigation(app_address, target)) {
    case NavigationVerdict::Proceed:
      return true;
    case NavigationVerdict::HandToSystem:
      // Opening outside links is not essential: a failure leaves the window where it is.
      (void)shell::opener::open_url(app, target.href());
      return false;
    case NavigationVerdict::Cancel:
      return false;
  }
  return false;
}

}  // namespace app

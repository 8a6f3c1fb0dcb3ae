// Keeps the window "main" on the dealer web application: every top-level navigation that leaves
// its origin is cancelled, and the addresses that belong to a browser, a mail program or a phone
// go to the system's default handler instead.
#pragma once

#include "shell/runtime/app_handle.h"
#include "shell/web/url.h"

namespace app {

enum class NavigationVerdict {
  Proceed,       // on the application's origin, or a page the web view makes itself
  HandToSystem,  // cancelled in the window and opened by the system's default handler
  Cancel,        // cancelled, and nothing is opened
};

// The application's origin: scheme, host and port (or the scheme's default port) all equal.
bool same_origin(const shell::web::Url& app_address, const shell::web::Url& target);

NavigationVerdict judge_navigation(const shell::web::Url& app_address,
                                   const shell::web::Url& target);

// The window's navigation handler: true lets the navigation proceed. Hands the address over
// when the verdict says so; a failure of the system's handler changes nothing.
bool navigation_guard(const shell::AppHandle& app, const shell::web::Url& app_address,
                      const shell::web::Url& target);

}  // namespace app

// Content-blocker rules that keep top-level documents on trusted origins: the web view blocks
// every other top-frame document (web or not, about:, blob: and data: aside) before its request is
// sent, and frames load freely.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "shell/platform/error.h"
#include "shell/web/url.h"

namespace shell::gtk {

// WebKit content-blocker JSON for the given origins. An origin that is not a web (http or https)
// origin is an error.
std::expected<std::string, Error> top_frame_rules(const std::vector<web::Origin>& trusted_origins);

}  // namespace shell::gtk

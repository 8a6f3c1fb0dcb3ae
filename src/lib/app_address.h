// The address of the dealer web application for this run: built in, or given by PELLARY_URL.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "shell/platform/error.h"
#include "shell/web/url.h"

namespace app {

struct AppAddress {
  shell::web::Url url;
  bool overridden = false;  // true when PELLARY_URL gave it
};

// Parses `overriding` (PELLARY_URL's text, taken verbatim) or, without one, DEFAULT_APP_URL. An
// address that does not parse is an error with the parser's text; there is no fallback.
std::expected<AppAddress, shell::Error> choose_app_address(
    const std::optional<std::string>& overriding);

}  // namespace app

// The dealer web application's address, built in; PELLARY_URL overrides it at run time.
#pragma once

#include <string_view>

namespace config {

// The root of the web application's HTTPS origin, already in serialized URL form.
inline constexpr std::string_view DEFAULT_APP_URL = "https://dealer.pellary.in/";

// The window every grant names.
inline constexpr std::string_view MAIN_WINDOW_LABEL = "main";

}  // namespace config

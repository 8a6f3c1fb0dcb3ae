// https://urlpattern.spec.whatwg.org/#process-a-urlpatterninit
#pragma once

#include <expected>

#include "shell/web/url_pattern.h"

namespace shell::web {

// "pattern": the values are pattern strings, kept as written; "url": they are URL components,
// canonicalized.
enum class InitType { Pattern, Url };

// `defaults` gives the starting value of each component (its base_url is not used).
std::expected<UrlPatternInit, ParseError> process_url_pattern_init(const UrlPatternInit& init,
                                                                   InitType type,
                                                                   const UrlPatternInit& defaults);

}  // namespace shell::web

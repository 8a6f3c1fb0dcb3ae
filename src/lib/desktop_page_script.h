// The page bridge script (page/desktop.js), compiled in. It holds "__VERSION__" once, which the
// setup hook replaces with the application's version before injecting it.
#pragma once

#include <string>
#include <string_view>

extern const std::string_view DESKTOP_PAGE_SCRIPT;

namespace app {

inline constexpr std::string_view VERSION_PLACEHOLDER = "__VERSION__";

// The script text with every placeholder replaced by `version`.
std::string desktop_page_script(std::string_view version);

}  // namespace app

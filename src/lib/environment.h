// Reading the process environment as text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace app {

// The value of the variable `name` as UTF-8 text; nothing when it is not set or its value is not
// valid Unicode (bytes that are not UTF-8 on Linux, unpaired surrogates on Windows).
std::optional<std::string> environment_text(std::string_view name);

}  // namespace app

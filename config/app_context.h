// Builds the application context from the program's built-in configuration.
#pragma once

#include <pellary_version.h>
#include <expected>
#include <functional>

#include "shell/platform/error.h"
#include "shell/runtime/context.h"
#include "shell/runtime/icon_image.h"

namespace config {

inline constexpr std::string_view PRODUCT_NAME = "Pellary";
inline constexpr std::string_view VERSION = PELLARY_VERSION_TEXT;
inline constexpr std::string_view IDENTIFIER = "in.pellary.dealer.desktop";
inline constexpr std::string_view DEEP_LINK_SCHEME = "in.pellary.dealer";

using IconLoader = std::function<std::expected<shell::IconImage, shell::Error>()>;

// The finished context. A built-in value that does not parse stops the process; only the icon
// may fail, which leaves `default_window_icon` empty.
shell::AppContext build_app_context(shell::AssetStore assets, const IconLoader& load_icon);

// The same, with the platform's default window icon.
shell::AppContext build_app_context(shell::AssetStore assets);

}  // namespace config

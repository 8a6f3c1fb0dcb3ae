// The user's base folders by the XDG Base Directory rules.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "shell/backend/backend.h"
#include "shell/platform/error.h"

namespace shell::gtk {

// Reads one environment variable; nothing when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// $XDG_CONFIG_HOME, $XDG_DATA_HOME or $XDG_CACHE_HOME when set to an absolute path, else the
// default below $HOME (~/.config, ~/.local/share, ~/.cache). Read at every call, never cached.
std::expected<std::filesystem::path, Error> user_base_folder(UserFolder folder,
                                                             const EnvironmentLookup& environment);

// The same with the process environment (and the password database when $HOME is unset).
std::expected<std::filesystem::path, Error> user_base_folder(UserFolder folder);

}  // namespace shell::gtk

// The process as the system started it: its arguments, working directory and executable, as
// UTF-8 text.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/platform/error.h"

namespace shell {

// The arguments, the program path first. Linux reads /proc/self/cmdline; Windows splits the
// command line the way the system's own parser does. Empty when they cannot be read.
std::vector<std::string> process_arguments();

// The current working directory as UTF-8 text.
std::expected<std::string, Error> current_directory();

// The running executable's full path.
std::expected<std::filesystem::path, Error> executable_path();

}  // namespace shell

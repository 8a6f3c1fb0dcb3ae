// Reading the saved window states: the file's text into a cache, all or nothing.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "shell/platform/error.h"
#include "shell/plugins/window_state/saved_state.h"

namespace shell::window_state {

// Parses the file's JSON text: an object from label to a state, where a state is an object with
// all ten keys (each once, other keys skipped) or an array of the ten values in key order. Any
// deviation is an error and yields nothing.
std::expected<StateCache, Error> parse_saved_states(std::string_view text);

// The saved states of a few windows take a few hundred bytes; anything larger is not ours.
inline constexpr std::size_t MAX_STATE_FILE_SIZE = 64 * 1024;

// The whole content of the file at `path`, read in 8 KiB chunks. Only a regular file of at most
// MAX_STATE_FILE_SIZE bytes is read; it is opened without waiting for a writer, so a pipe,
// device, folder or oversized file put in its place is an error, like a damaged file.
std::expected<std::string, Error> read_file_text(const std::filesystem::path& path);

}  // namespace shell::window_state

// Reads and writes on a non-blocking Unix stream socket that give up at a deadline, or as soon as
// a second descriptor (a stop signal) becomes readable.
#pragma once

#include <sys/types.h>
#include <sys/un.h>

#include <chrono>
#include <expected>
#include <filesystem>
#include <string_view>

#include "shell/platform/error.h"

namespace shell::single_instance {

using Deadline = std::chrono::steady_clock::time_point;

enum class IoResult { Done, Failed, TimedOut, Stopped };

// `stop_fd` < 0: no stop signal.
IoResult read_exact(int fd, char* buffer, std::size_t size, Deadline deadline, int stop_fd = -1);
IoResult write_all(int fd, std::string_view data, Deadline deadline, int stop_fd = -1);

// The address of the socket file `path`; an error when the path is too long for one.
std::expected<sockaddr_un, Error> unix_address(const std::filesystem::path& path);

}  // namespace shell::single_instance

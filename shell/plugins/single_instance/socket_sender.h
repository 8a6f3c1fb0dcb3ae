// A later launch's end of the Linux hand-over.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "shell/plugins/single_instance/carrier.h"

namespace shell::single_instance {

// Connects to `socket_path` (LOOKUP_ATTEMPTS tries, LOOKUP_INTERVAL apart), sends one framed
// message and waits for the answer; SEND_TIMEOUT covers sending and answer together.
HandoverOutcome send_framed(const std::filesystem::path& socket_path, std::uint32_t message_id,
                            std::string_view data);

}  // namespace shell::single_instance

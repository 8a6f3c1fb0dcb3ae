// The per-run invoke key: 128 bits from the system's random source, as 32 lower-case hex digits.
// Only the shell's own page script learns it; a call without it is dropped.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "shell/platform/error.h"

namespace shell {

std::expected<std::string, Error> make_invoke_key();

// Compares in time that does not depend on where the texts differ.
bool invoke_keys_equal(std::string_view expected, std::string_view received);

// The platform's part: 16 bytes from the system's random source.
std::expected<std::array<std::uint8_t, 16>, Error> system_random_bytes_16();

}  // namespace shell

// rand_s draws from the system's cryptographic random source (RtlGenRandom).
#define _CRT_RAND_S
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <expected>
#include <string>

#include "shell/bridge/invoke_key.h"

namespace shell {

// Each `rand_s` call gives 32 bits, so four calls fill the 16 bytes. Each value is stored low byte
// first into four consecutive slots.
std::expected<std::array<std::uint8_t, 16>, Error> system_random_bytes_16() {
  std::array<std::uint8_t, 16> bytes{};
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    unsigned int value = 0;
    // A failing call returns an error at once; the partly filled array is discarded.
    if (rand_s(&value) != 0)
      return std::unexpected(Error("cannot read the system's random source"));
    for (std::size_t j = 0; j < 4; ++j) bytes[i + j] = static_cast<std::uint8_t>(value >> (8 * j));
  }
  return bytes;
}

}  // namespace shell

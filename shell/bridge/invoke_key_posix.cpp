/*
 * Fills 16 bytes from `getrandom`, looping until all are written. A short read continues from
 * where it stopped, EINTR retries, and any other error returns an Error with the `strerror` text.
 */
#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <expected>

#include "shell/bridge/invoke_key.h"

namespace shell {

std::expected<std::array<std::uint8_t, 16>, Error> system_random_bytes_16() {
  std::array<std::uint8_t, 16> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(
          Error(std::string("cannot read the system's random source: ") + std::strerror(errno)));
    }
    // A short read (`got` less than requested) leaves the rest for the next pass.
    filled += static_cast<std::size_t>(got);
  }
  return bytes;
}

}  // namespace shell

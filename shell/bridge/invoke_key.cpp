/*
 * Turns 16 random bytes into the invoke key and compares received keys against it. Each byte
 * becomes two hex digits, high half first.
 */
#include "shell/bridge/invoke_key.h"

#include <array>
#include <cstdint>

namespace shell {

std::expected<std::string, Error> make_invoke_key() {
  auto bytes = system_random_bytes_16();
  if (!bytes) return std::unexpected(bytes.error());
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string key;
  for (std::uint8_t byte : *bytes) {
    // For example, byte 0xA7 gives "a" from its high four bits and then "7" from its low four
    // bits.
    key.push_back(kDigits[byte >> 4]);
    key.push_back(kDigits[byte & 0x0F]);
  }
  return key;
}

bool invoke_keys_equal(std::string_view expected, std::string_view received) {
  // Only a length mismatch returns early. After that, every position is XORed and ORed in, so the
  // loop never stops at the first differing character.
  if (expected.size() != received.size()) return false;
  unsigned difference = 0;
  for (std::size_t i = 0; i < expected.size(); ++i)
    difference |= static_cast<unsigned char>(expected[i]) ^ static_cast<unsigned char>(received[i]);
  return difference == 0;
}

}  // namespace shell

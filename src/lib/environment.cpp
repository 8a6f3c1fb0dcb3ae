/*
 * Checks bytes against the UTF-8 rules one lead byte at a time, and rejects at the first
 * ill-formed sequence.
 */
#include "src/lib/environment.h"

namespace app {

// https://encoding.spec.whatwg.org/#utf-8-decoder: the bounds on the second byte are what rule
// out overlong forms, surrogates and code points past U+10FFFF.
bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    std::size_t needed = 0;
    // These are the default continuation bounds; a lead byte may narrow them, and the narrowing
    // applies only to the first continuation byte.
    unsigned char lower = 0x80;
    unsigned char upper = 0xBF;
    if (byte <= 0x7F) {
      ++i;
      continue;
    }
    if (byte >= 0xC2 && byte <= 0xDF) {
      needed = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      needed = 2;
      if (byte == 0xE0) lower = 0xA0;
      if (byte == 0xED) upper = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      needed = 3;
      if (byte == 0xF0) lower = 0x90;
      if (byte == 0xF4) upper = 0x8F;
    } else {
      return false;
    }
    // Fewer than needed+1 bytes left means the sequence is cut off; for example, E2 82 at the end,
    // with needed 2.
    if (bytes.size() - i <= needed) return false;
    for (std::size_t k = 1; k <= needed; ++k) {
      auto next = static_cast<unsigned char>(bytes[i + k]);
      // For example, E0 80 80 fails here, because 0x80 is below the narrowed lower bound 0xA0.
      if (next < lower || next > upper) return false;
      lower = 0x80;
      upper = 0xBF;
    }
    i += needed + 1;
  }
  return true;
}

}  // namespace app

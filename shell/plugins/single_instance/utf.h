// Text conversions for the hand-over between launches: both ends must turn whatever bytes or
// UTF-16 units they get into well-formed UTF-8 the same way.
#pragma once

#include <string>
#include <string_view>

namespace shell::single_instance {

// Decodes bytes as UTF-8 the way the WHATWG Encoding Standard's decoder does: every maximal
// invalid subpart becomes one U+FFFD.
std::string decode_utf8_lossy(std::string_view bytes);

// UTF-16 to UTF-8; every unpaired surrogate becomes U+FFFD.
std::string utf8_from_utf16(std::u16string_view units);

// Well-formed UTF-8 to UTF-16 (invalid input is decoded lossily first).
std::u16string utf16_from_utf8(std::string_view text);

}  // namespace shell::single_instance

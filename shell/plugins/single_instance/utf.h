// Text conversions for the hand-over between launches: the receiver turns whatever bytes it gets
// into well-formed UTF-8, and Windows names need UTF-16. (UTF-16 to UTF-8 for the sender's
// arguments is shell::utf8_from_utf16 in shell/process.h.)
#pragma once

#include <string>
#include <string_view>

namespace shell::single_instance {

// Decodes bytes as UTF-8 the way the WHATWG Encoding Standard's decoder does: every maximal
// invalid subpart becomes one U+FFFD.
std::string decode_utf8_lossy(std::string_view bytes);

// Well-formed UTF-8 to UTF-16 (invalid input is decoded lossily first).
std::u16string utf16_from_utf8(std::string_view text);

}  // namespace shell::single_instance

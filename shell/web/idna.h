// UTS #46 ToASCII (https://www.unicode.org/reports/tr46/#ToASCII) with the flags the URL
// Standard's "domain to ASCII" uses: CheckHyphens, UseSTD3ASCIIRules and VerifyDnsLength off,
// CheckBidi and CheckJoiners on, nontransitional processing. Carried by ICU on Linux
// (idna_posix.cpp) and by the system's IdnToAscii on Windows (idna_win32.cpp).
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "shell/web/parse_error.h"

namespace shell::web {

// `domain` is UTF-8; the result is the ASCII form (lower-case, "xn--" labels for the others).
std::expected<std::string, ParseError> uts46_to_ascii(std::string_view domain);

// The UTS #46 mapping changes of Unicode 15.1 and 16.0 that older IDNA libraries (ICU before 76,
// Windows) lack: letters once disallowed for stability now map to their lower-case or unified
// forms, U+1E9E maps to U+00DF, and some format characters and Hangul fillers are ignored.
// Applied to the UTF-8 input before the library's own mapping, which keeps the results of newer
// libraries unchanged.
std::string apply_recent_idna_mappings(std::string_view domain);

}  // namespace shell::web

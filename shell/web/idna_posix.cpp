/*
 * Converts a domain to ASCII through ICU's UTS #46 implementation. uts46_to_ascii first applies
 * the newer mappings from apply_recent_idna_mappings, then passes the result to one process-wide
 * converter that converter() opens on first use. ICU writes into a buffer sized from the input; if
 * ICU reports that buffer too small, it is resized to the length ICU asks for and the call is
 * retried once. Error bits from checks the URL Standard leaves off are masked out, so only the
 * remaining bits reject a name.
 */
#include <unicode/uidna.h>

#include <memory>

#include "shell/web/idna.h"

namespace shell::web {
namespace {

struct IdnaCloser {
  void operator()(UIDNA* idna) const { uidna_close(idna); }
};
using IdnaHandle = std::unique_ptr<UIDNA, IdnaCloser>;

// The errors UTS #46 reports only when CheckHyphens or VerifyDnsLength is set; ICU has no
// switch for them, so they are ignored here.
constexpr std::uint32_t kIgnoredErrors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

const UIDNA* converter() {
  // One immutable converter for the process; ICU allows concurrent use of a UIDNA.
  static const IdnaHandle idna = [] {
    UErrorCode status = U_ZERO_ERROR;
    IdnaHandle handle(uidna_openUTS46(
        UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ, &status));
    // If opening fails, the static keeps a null handle, so every later call reports the converter
    // unavailable rather than trying again.
    return U_SUCCESS(status) ? std::move(handle) : IdnaHandle();
  }();
  return idna.get();
}

}  // namespace

std::expected<std::string, ParseError> uts46_to_ascii(std::string_view input) {
  const std::string domain = apply_recent_idna_mappings(input);
  const UIDNA* idna = converter();
  if (idna == nullptr) return std::unexpected(ParseError{"IDNA converter unavailable"});
  if (domain.size() > static_cast<std::size_t>(INT32_MAX / 4)) {
    return std::unexpected(ParseError{"domain too long"});
  }
  // First guess of four output bytes per input byte plus 64, e.g. 76 bytes for a 3-byte domain.
  std::string out(domain.size() * 4 + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const std::int32_t length =
        uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<std::int32_t>(domain.size()),
                               out.data(), static_cast<std::int32_t>(out.size()), &info, &status);
    // On overflow ICU returns the length it needs, and the buffer is resized to exactly that
    // before the second attempt.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<std::size_t>(length), '\0');
      continue;
    }
    if (U_FAILURE(status)) return std::unexpected(ParseError{u_errorName(status)});
    if ((info.errors & ~kIgnoredErrors) != 0) {
      return std::unexpected(ParseError{"invalid international domain name"});
    }
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
  // Reached only when the second attempt overflows as well.
  return std::unexpected(ParseError{"domain too long"});
}

}  // namespace shell::web

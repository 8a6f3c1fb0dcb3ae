// Identifier classes for pattern names, from ICU's Unicode properties.
#include <unicode/uchar.h>

#include "shell/web/url_pattern_tokenizer.h"

namespace shell::web {

bool is_identifier_start(char32_t code_point) {
  return u_hasBinaryProperty(static_cast<UChar32>(code_point), UCHAR_ID_START) != 0;
}

bool is_identifier_continue(char32_t code_point) {
  return u_hasBinaryProperty(static_cast<UChar32>(code_point), UCHAR_ID_CONTINUE) != 0;
}

}  // namespace shell::web

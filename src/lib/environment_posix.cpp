/*
 * Reads a variable with getenv and keeps it only if its bytes are valid UTF-8; an empty value
 * comes back as empty text.
 */
#include <cstdlib>
#include <string>

#include "src/lib/environment.h"

#include "shell/web/utf.h"

namespace app {

std::optional<std::string> environment_text(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr || !shell::web::is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

}  // namespace app

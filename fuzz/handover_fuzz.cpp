// Feeds arbitrary bytes to the hand-over decoder as both message forms: it must never crash, must
// give well-formed UTF-8 without separators inside a part, and the current form must encode back
// to the decoded text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/plugins/single_instance/handover.h"
#include "shell/web/utf.h"

namespace si = shell::single_instance;

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

void check_part(std::string_view part, char separator) {
  require(shell::web::is_valid_utf8(part));
  require(part.find(separator) == std::string_view::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string text = shell::web::utf8_sanitize(bytes);

  const auto current = si::decode_handover(si::HANDOVER_MESSAGE, bytes);
  require(current.has_value());
  check_part(current->working_directory, '\0');
  for (const std::string& argument : current->arguments) check_part(argument, '\0');
  require(si::encode_handover(current->working_directory, current->arguments) == text);

  const auto legacy = si::decode_handover(si::LEGACY_HANDOVER_MESSAGE, bytes);
  require(legacy.has_value());
  check_part(legacy->working_directory, '|');
  check_part(legacy->working_directory, '\0');
  for (const std::string& argument : legacy->arguments) {
    check_part(argument, '|');
    check_part(argument, '\0');
  }

  require(shell::web::utf8_from_utf16(shell::web::utf16_from_utf8(bytes)) == text);
  return 0;
}

/*
 * Chooses the address the window opens: PELLARY_URL's text when given, otherwise the built-in URL.
 * It is parsed once, and a parse failure becomes an error.
 */
#include "src/lib/app_address.h"

#include "config/app_url.h"

namespace app {

std::expected<AppAddress, shell::Error> choose_app_address(
    const std::optional<std::string>& overriding) {
  std::string_view text = overriding ? std::string_view(*overriding) : config::DEFAULT_APP_URL;
  auto url = shell::web::Url::parse(text);
  if (!url) return std::unexpected(shell::Error(url.error().message));
  return AppAddress{std::move(*url), overriding.has_value()};
}

}  // namespace app

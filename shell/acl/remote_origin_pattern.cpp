#include <utility>

#include "shell/acl/access_table.h"
#include "shell/web/url_pattern.h"

namespace shell {

struct RemoteOriginPattern::Compiled {
  web::UrlPattern pattern;
};

std::expected<RemoteOriginPattern, Error> RemoteOriginPattern::compile(std::string_view text) {
  auto fail = [text](const web::ParseError& error) {
    return std::unexpected(
        Error("invalid remote pattern `" + std::string(text) + "`: " + error.message));
  };
  auto init = web::parse_constructor_string(text);
  if (!init) return fail(init.error());
  // Written as an origin with "/*", a grant means every address on it: a query, a fragment or a
  // bare path left out of the text must not narrow it to "none".
  if (!init->search || init->search->empty()) init->search = "*";
  if (!init->hash || init->hash->empty()) init->hash = "*";
  if (!init->pathname || init->pathname->empty() || *init->pathname == "/") init->pathname = "*";
  auto pattern = web::UrlPattern::create(*init);
  if (!pattern) return fail(pattern.error());
  return RemoteOriginPattern(std::string(text),
                             std::make_shared<const Compiled>(std::move(*pattern)));
}

bool RemoteOriginPattern::matches(const web::Url& address) const {
  return compiled_->pattern.test(address);
}

}  // namespace shell

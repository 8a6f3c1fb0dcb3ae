/*
 * Compiles label pattern text into a glob once and keeps it behind a shared pointer to an
 * immutable Compiled, which matches labels without recompiling.
 */
#include <utility>

#include "shell/acl/access_table.h"
#include "shell/web/glob.h"

namespace shell {

struct LabelPattern::Compiled {
  web::Glob glob;
};

// When the glob fails to compile, the error quotes the pattern text.
std::expected<LabelPattern, Error> LabelPattern::compile(std::string_view text) {
  auto glob = web::Glob::compile(text);
  if (!glob)
    return std::unexpected(
        Error("invalid label pattern `" + std::string(text) + "`: " + glob.error().message));
  return LabelPattern(std::string(text), std::make_shared<const Compiled>(std::move(*glob)));
}

bool LabelPattern::matches(std::string_view label) const {
  return compiled_->glob.matches(label);
}

}  // namespace shell

// Kept apart from builder.cpp so that code building on a backend of its own (tests) does not
// need the platform backend linked in.
#include "shell/runtime/builder.h"

namespace shell {

std::expected<App, Error> Builder::build(AppContext context) {
  auto backend = make_platform_backend(BackendSettings{context.config.identifier});
  if (!backend) {
    Error error = backend.error();
    return std::unexpected(Error("failed to create the event loop: " + error.display(),
                                 "failed to create the event loop: " + error.debug()));
  }
  return build(std::move(context), std::move(*backend));
}

}  // namespace shell

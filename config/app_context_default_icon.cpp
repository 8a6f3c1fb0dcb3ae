// Kept apart so that only callers wanting the platform's icon need a backend at link time.
#include "config/app_context.h"
#include "shell/backend/backend.h"

namespace config {

shell::AppContext build_app_context(shell::AssetStore assets) {
  return build_app_context(std::move(assets), IconLoader(&shell::load_default_window_icon));
}

}  // namespace config

#include "config/page_api_scripts.h"

namespace config {

shell::GlobalApiScripts page_api_scripts() {
  // The scripts themselves ship with the shell and its facilities; the list stays present (the
  // global API is on) and takes them in their order once they are embedded.
  return shell::GlobalApiScripts{};
}

}  // namespace config

/*
 * Returns views of four page script texts in a fixed order: core first, then deep-link, opener and
 * window-state.
 */
#include "shell/runtime/page_scripts.h"

extern const std::string_view shell_page_script_core;
extern const std::string_view shell_page_script_deep_link;
extern const std::string_view shell_page_script_opener;
extern const std::string_view shell_page_script_window_state;

namespace shell {

GlobalApiScripts page_api_scripts() {
  return GlobalApiScripts{shell_page_script_core, shell_page_script_deep_link,
                          shell_page_script_opener, shell_page_script_window_state};
}

}  // namespace shell

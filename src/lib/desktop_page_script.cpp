/*
 * Fills the version into the compiled-in page script.
 */
#include "src/lib/desktop_page_script.h"

namespace app {

std::string desktop_page_script(std::string_view version) {
  std::string script(DESKTOP_PAGE_SCRIPT);
  // The search resumes after the inserted version, so a version that itself contains the
  // placeholder is never scanned again.
  for (auto at = script.find(VERSION_PLACEHOLDER); at != std::string::npos;
       at = script.find(VERSION_PLACEHOLDER, at + version.size())) {
    script.replace(at, VERSION_PLACEHOLDER.size(), version);
  }
  return script;
}

}  // namespace app

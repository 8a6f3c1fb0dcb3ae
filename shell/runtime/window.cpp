/*
 * The Window constructor takes ownership of the backend window and shares the committed page with
 * its other holders.
 */
#include <utility>

#include "shell/bridge/committed_page.h"
#include "shell/runtime/app_handle.h"

namespace shell {

Window::Window(std::string label, std::unique_ptr<BackendWindow> native,
               std::shared_ptr<const CommittedPage> page)
    : label_(std::move(label)), native_(std::move(native)), page_(std::move(page)) {}

}  // namespace shell

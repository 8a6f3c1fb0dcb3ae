#include <utility>

#include "shell/runtime/app_handle.h"

namespace shell {

Window::Window(std::string label, std::unique_ptr<BackendWindow> native)
    : label_(std::move(label)), native_(std::move(native)) {}

}  // namespace shell

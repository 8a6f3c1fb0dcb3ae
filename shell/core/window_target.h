// The window a window or web view command is about: the "label" argument, by default the calling
// window.
#pragma once

#include <expected>
#include <string>

#include "shell/runtime/app_handle.h"
#include "shell/runtime/facility.h"

namespace shell {

std::expected<Window*, std::string> target_window(const AppHandle& app, const Invocation& call);

}  // namespace shell

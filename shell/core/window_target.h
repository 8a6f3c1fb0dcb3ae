// The window a window or web view command is about: the "label" argument, by default the calling
// window.
#pragma once

#include <expected>
#include <string>

#include "shell/platform/error.h"
#include "shell/runtime/app_handle.h"
#include "shell/runtime/facility.h"

namespace shell {

std::expected<Window*, Error> target_window(const AppHandle& app, const Invocation& call);

}  // namespace shell

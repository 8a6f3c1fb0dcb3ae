// The opener facility ("opener"): hands addresses to the system's default handler and shows
// files in their folders. Its page command "open_url" checks the address against the opener's
// scope first; `open_url` below, for the shell's own callers, does not.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "shell/platform/error.h"
#include "shell/runtime/app_handle.h"
#include "shell/runtime/facility.h"

namespace shell::opener {

inline constexpr std::string_view kFacilityName = "opener";

struct Options {
  // Adds the click script that sends links opened in a new tab (target "_blank", or Ctrl or
  // Shift held) to the default browser.
  bool click_script = true;
};

std::unique_ptr<Facility> make_facility(Options options = {});

// Opens `address` with the system's default handler, without any scope check.
std::expected<void, Error> open_url(const AppHandle& app, std::string address);

}  // namespace shell::opener

// Icons from a module's icon resources as RGBA pixels.
#pragma once

#include <windows.h>

#include <expected>

#include "shell/platform/error.h"
#include "shell/runtime/icon_image.h"

namespace shell::win32 {

struct IconSize {
  int width = 32;
  int height = 32;
};

// The system's icon metrics with 32 in place of a value of 0 or less.
IconSize icon_size_from_metrics(int width, int height);
// SM_CXICON x SM_CYICON, as above.
IconSize system_icon_size();

// Loads icon group `resource_id` of `module` at `size` and reads its pixels. An icon without an
// alpha channel (every alpha byte 0) takes its transparency from its mask.
std::expected<IconImage, Error> load_icon_resource(HMODULE module, WORD resource_id, IconSize size);

// Reads an icon's colour bitmap (and, when it has no alpha, its mask) as RGBA pixels.
std::expected<IconImage, Error> read_icon_pixels(HICON icon, IconSize size);

}  // namespace shell::win32

// The bundled 32-pixel icon (the system icon size is unknown on Linux), decoded to RGBA.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string_view>

#include "shell/backend/backend.h"
#include "shell/backend/gtk/glib_handles.h"

#if PELLARY_HAVE_DEFAULT_ICON
extern const std::string_view default_window_icon_png;
#endif

namespace shell {

namespace {

constexpr int kIconSize = 32;

// Feeds the whole PNG to a pixbuf loader, adds an alpha channel, scales to 32 by 32 when the size
// differs, and copies the rows out as packed RGBA. Only the build with a bundled icon calls it,
// hence maybe_unused.
[[maybe_unused]] std::expected<IconImage, Error> decode_icon(std::string_view png) {
  using gtk::ErrorHandle;
  using gtk::ObjectHandle;
  ObjectHandle<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
  ErrorHandle error;
  // Both write and close can report a failure; either one carries GLib's message.
  if (!gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(png.data()),
                               png.size(), error.put()) ||
      !gdk_pixbuf_loader_close(loader.get(), error.put())) {
    return std::unexpected(Error("cannot decode the window icon", error.get()->message));
  }
  GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (!decoded) return std::unexpected(Error("cannot decode the window icon"));
  // With alpha added each pixel is four samples, which the row copy below relies on; FALSE keeps
  // every colour rather than keying one out to transparent.
  ObjectHandle<GdkPixbuf> pixbuf(gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0));
  if (gdk_pixbuf_get_width(pixbuf.get()) != kIconSize ||
      gdk_pixbuf_get_height(pixbuf.get()) != kIconSize) {
    pixbuf = ObjectHandle<GdkPixbuf>(
        gdk_pixbuf_scale_simple(pixbuf.get(), kIconSize, kIconSize, GDK_INTERP_BILINEAR));
  }
  // Scaling can give no pixbuf, and a depth other than 8 bits would not fit one byte per channel.
  if (!pixbuf || gdk_pixbuf_get_bits_per_sample(pixbuf.get()) != 8)
    return std::unexpected(Error("cannot decode the window icon"));

  IconImage icon;
  icon.width = kIconSize;
  icon.height = kIconSize;
  icon.rgba.reserve(kIconSize * kIconSize * 4);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
  const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  // The rowstride can exceed width times four, so each row is found by stride and only its first
  // 128 bytes are taken; row 3 starts at pixels + 3 * stride.
  for (int row = 0; row < kIconSize; ++row) {
    const guchar* line = pixels + static_cast<std::ptrdiff_t>(row) * stride;
    icon.rgba.insert(icon.rgba.end(), line, line + kIconSize * 4);
  }
  return icon;
}

}  // namespace

// A build without a bundled icon gives an error instead of an image.
std::expected<IconImage, Error> load_default_window_icon() {
#if PELLARY_HAVE_DEFAULT_ICON
  return decode_icon(default_window_icon_png);
#else
  return std::unexpected(Error("this build has no bundled window icon"));
#endif
}

}  // namespace shell

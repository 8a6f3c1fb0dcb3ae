/*
 * Turns an icon into tightly packed RGBA pixels. It loads the icon at the system icon size, splits
 * it into colour and mask bitmaps and reads each as top-down 32-bit rows. When the colour rows
 * carry no alpha, alpha is built from the mask, and finally blue and red are swapped.
 * load_default_window_icon starts this path with the running program's own module.
 */
#include "shell/backend/win32/icon_resource.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/backend/backend.h"
#include "shell/backend/win32/system_error.h"
#include "shell/platform/win32_handles.h"

namespace shell::win32 {

namespace {

// The resource identifier the default window icon is loaded under.
constexpr WORD default_icon_resource = 32512;
// Used for either dimension that the system metrics report as zero or less.
constexpr int fallback_icon_size = 32;

// Reads `bitmap` as top-down 32-bit blue-green-red-alpha pixels of `size`.
std::expected<std::vector<std::uint8_t>, Error> read_bitmap_pixels(HBITMAP bitmap, IconSize size) {
  // Four bytes per pixel: a 32 by 32 icon needs 4096 bytes.
  std::vector<std::uint8_t> pixels(4 * static_cast<std::size_t>(size.width) *
                                   static_cast<std::size_t>(size.height));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = size.width;
  // A negative height asks for top-down rows, so the first row read is the top one.
  info.bmiHeader.biHeight = -size.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;

  HDC screen_compatible = ::CreateCompatibleDC(nullptr);
  if (screen_compatible == nullptr) return std::unexpected(last_system_error("CreateCompatibleDC"));
  OwnedDc dc(screen_compatible);
  // GetDIBits returns the number of scan lines copied, or 0 on failure.
  const int copied = ::GetDIBits(dc.get(), bitmap, 0, static_cast<UINT>(size.height), pixels.data(),
                                 &info, DIB_RGB_COLORS);
  // The device context is released before the result is checked, so both paths free it.
  dc.reset();
  if (copied < size.height) {
    return std::unexpected(Error("GetDIBits copied " + std::to_string(std::max(copied, 0)) +
                                 " of " + std::to_string(size.height) + " scan lines"));
  }
  return pixels;
}

// Also true for an empty buffer.
bool has_no_alpha(const std::vector<std::uint8_t>& bgra) {
  for (std::size_t i = 3; i < bgra.size(); i += 4) {
    if (bgra[i] != 0) return false;
  }
  return true;
}

}  // namespace

IconSize icon_size_from_metrics(int width, int height) {
  return {width > 0 ? width : fallback_icon_size, height > 0 ? height : fallback_icon_size};
}

IconSize system_icon_size() {
  return icon_size_from_metrics(::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON));
}

std::expected<IconImage, Error> read_icon_pixels(HICON icon, IconSize size) {
  ICONINFO parts{};
  // GetIconInfo creates new mask and colour bitmaps that the caller must delete. The two handles
  // below take ownership of them.
  if (!::GetIconInfo(icon, &parts)) return std::unexpected(last_system_error("GetIconInfo"));
  // Declared in acquisition order, so they are released in reverse order.
  OwnedBitmap mask(parts.hbmMask);
  OwnedBitmap colour(parts.hbmColor);
  // A monochrome icon has no colour bitmap, only a mask.
  if (!colour) return std::unexpected(Error("monochrome icons are not supported"));

  auto pixels = read_bitmap_pixels(colour.get(), size);
  if (!pixels) return std::unexpected(pixels.error());

  // A colour bitmap with every alpha byte at 0 would otherwise be fully transparent, so the mask
  // supplies the alpha.
  if (has_no_alpha(*pixels)) {
    auto mask_pixels = read_bitmap_pixels(mask.get(), size);
    if (!mask_pixels) return std::unexpected(mask_pixels.error());
    // Limited to the shorter buffer, so differing lengths cannot index past either one.
    const std::size_t count = std::min(pixels->size(), mask_pixels->size()) / 4;
    for (std::size_t i = 0; i < count; ++i) {
      // Black in the mask: the pixel is drawn.
      (*pixels)[4 * i + 3] = (*mask_pixels)[4 * i] == 0 ? 255 : 0;
    }
  }

  // Swapping bytes 0 and 2 of each pixel turns BGRA into RGBA.
  for (std::size_t i = 0; i + 3 < pixels->size(); i += 4) std::swap((*pixels)[i], (*pixels)[i + 2]);
  return IconImage{std::move(*pixels), static_cast<std::uint32_t>(size.width),
                   static_cast<std::uint32_t>(size.height)};
}

std::expected<IconImage, Error> load_icon_resource(HMODULE module, WORD resource_id,
                                                   IconSize size) {
  // A null module, as when GetModuleHandleW fails, is reported as module not found.
  if (module == nullptr)
    return std::unexpected(system_error("GetModuleHandleW", ERROR_MOD_NOT_FOUND));
  HANDLE loaded =
      ::LoadImageW(module, MAKEINTRESOURCEW(resource_id), IMAGE_ICON, size.width, size.height, 0);
  if (loaded == nullptr) return std::unexpected(last_system_error("LoadImageW"));
  // The icon is destroyed once its pixels have been read, on success or error.
  OwnedIcon icon(static_cast<HICON>(loaded));
  return read_icon_pixels(icon.get(), size);
}

}  // namespace shell::win32

namespace shell {

std::expected<IconImage, Error> load_default_window_icon() {
  // A null module name gives the module of the running program's executable.
  return win32::load_icon_resource(::GetModuleHandleW(nullptr), win32::default_icon_resource,
                                   win32::system_icon_size());
}

}  // namespace shell

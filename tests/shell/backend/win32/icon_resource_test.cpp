/*
 * Checks that icons in this test program's own resources load into RGBA images. It covers the
 * default window icon, each image of the program icon group, scaling to sizes without their own
 * image, fallbacks for icon metrics, alpha from the image or from the mask, and failures. Expected
 * pixels come from .rgba files generated at build time. The last test reads the group's stored
 * directory bytes directly.
 */
#include "shell/backend/win32/icon_resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "shell/backend/backend.h"

namespace shell::win32 {
namespace {

// Resource ids inside this test program; the no-alpha and own-alpha icons are read below as 32x32
// images.
constexpr WORD program_icon = 32512;
constexpr WORD no_alpha_icon = 101;
constexpr WORD own_alpha_icon = 102;
constexpr WORD monochrome_icon = 103;

// Files made at build time; Wine's drive Z: is the root of the host's file system.
std::vector<std::uint8_t> read_test_file(const std::string& name) {
  // PELLARY_TEST_ICON_DIR is a string literal pasted after Z:, so it must be an absolute host
  // path.
  std::ifstream in(std::filesystem::path("Z:" PELLARY_TEST_ICON_DIR) / name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  // Reads the whole file as bytes; a missing file gives an empty vector and a failed check above.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

HMODULE this_program() {
  return ::GetModuleHandleW(nullptr);
}

TEST(DefaultWindowIcon, IsThe32PixelImageOfTheProgramIcon) {
  // The expected file is the 32-pixel one, so the system icon width must be 32; 32 x 32 x 4 bytes
  // gives the 4096 checked below.
  ASSERT_EQ(::GetSystemMetrics(SM_CXICON), 32);
  auto icon = load_default_window_icon();
  ASSERT_TRUE(icon) << icon.error().debug();
  EXPECT_EQ(icon->width, 32u);
  EXPECT_EQ(icon->height, 32u);
  ASSERT_EQ(icon->rgba.size(), 4096u);
  // Red, green, blue, alpha, as in the PNG: not the system's blue-green-red order.
  EXPECT_EQ(icon->rgba, read_test_file("32x32.rgba"));
}

TEST(DefaultWindowIcon, EachSizeOfTheGroupIsItsPngImage) {
  for (int size : {16, 24, 32, 48, 64, 256}) {
    // Each of these sizes has its own image in the group, so the result must match that size's
    // file byte for byte.
    auto icon = load_icon_resource(this_program(), program_icon, {size, size});
    ASSERT_TRUE(icon) << size << ": " << icon.error().debug();
    const std::string name = std::to_string(size) + "x" + std::to_string(size) + ".rgba";
    EXPECT_EQ(icon->rgba, read_test_file(name)) << name;
  }
}

TEST(DefaultWindowIcon, ASizeWithoutItsOwnImageIsScaledToExactlyThatSize) {
  auto icon = load_icon_resource(this_program(), program_icon, {40, 20});
  ASSERT_TRUE(icon) << icon.error().debug();
  EXPECT_EQ(icon->width, 40u);
  EXPECT_EQ(icon->height, 20u);
  // Even for a non-square request the result has exactly the requested width and height.
  EXPECT_EQ(icon->rgba.size(), 40u * 20u * 4u);
}

TEST(DefaultWindowIcon, IconMetricsOfZeroOrLessCountAs32) {
  const struct {
    int width, height, expected_width, expected_height;
  } cases[] = {
      {0, 0, 32, 32}, {-1, 48, 32, 48}, {48, -5, 48, 32}, {48, 48, 48, 48}, {16, 24, 16, 24}};
  for (const auto& c : cases) {
    const IconSize size = icon_size_from_metrics(c.width, c.height);
    EXPECT_EQ(size.width, c.expected_width);
    EXPECT_EQ(size.height, c.expected_height);
  }
}

// The colour of pixel (x, y) in both test icons, as RGB.
void expect_test_colour(const IconImage& icon, int x, int y) {
  // Rows are 32 pixels of 4 bytes, so pixel (x, y) starts at 4 * (y * 32 + x); for example (3, 2)
  // starts at byte 268, with green 16 and blue 24.
  const std::uint8_t* pixel = &icon.rgba[4 * (y * 32 + x)];
  EXPECT_EQ(pixel[0], 200) << x << "," << y;
  EXPECT_EQ(pixel[1], 8 * y) << x << "," << y;
  EXPECT_EQ(pixel[2], 8 * x) << x << "," << y;
}

TEST(IconPixels, AnImageWithoutAlphaTakesItsTransparencyFromTheMask) {
  auto icon = load_icon_resource(this_program(), no_alpha_icon, {32, 32});
  ASSERT_TRUE(icon) << icon.error().debug();
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      expect_test_colour(*icon, x, y);
      // Black in the mask (the left half) is opaque.
      EXPECT_EQ(icon->rgba[4 * (y * 32 + x) + 3], x < 16 ? 255 : 0) << x << "," << y;
    }
  }
}

TEST(IconPixels, AnImageWithAlphaKeepsItEvenWhereItIsZero) {
  auto icon = load_icon_resource(this_program(), own_alpha_icon, {32, 32});
  ASSERT_TRUE(icon) << icon.error().debug();
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      expect_test_colour(*icon, x, y);
      // Alpha is (8x + y) mod 256, so it is 0 at (0, 0) and at (31, 8); there the colour must
      // still match and the alpha stay 0 rather than come from the mask.
      EXPECT_EQ(icon->rgba[4 * (y * 32 + x) + 3], (x * 8 + y) % 256) << x << "," << y;
    }
  }
}

TEST(IconPixels, FailuresGiveNoIcon) {
  auto monochrome = load_icon_resource(this_program(), monochrome_icon, {32, 32});
  ASSERT_FALSE(monochrome);
  EXPECT_EQ(monochrome.error().display(), "monochrome icons are not supported");

  // Id 999 and a null module must fail as well.
  EXPECT_FALSE(load_icon_resource(this_program(), 999, {32, 32}));
  EXPECT_FALSE(load_icon_resource(nullptr, program_icon, {32, 32}));
}

// The group's directory as the system stores it.
#pragma pack(push, 2)
struct GroupEntry {
  // With 2-byte packing this struct is 14 bytes, the DWORD at offset 8, and GroupHeader is 6
  // bytes, matching the stored layout with no padding.
  BYTE width, height, colour_count, reserved;
  WORD planes, bit_count;
  DWORD bytes_in_resource;
  WORD id;
};
struct GroupHeader {
  WORD reserved, type, count;
};
#pragma pack(pop)

// Finds, loads and locks one resource of this program for one language and views its bytes in
// place; a resource that is not found gives an empty view.
std::string_view resource_bytes(LPCWSTR type, LPCWSTR name, WORD language) {
  HRSRC found = ::FindResourceExW(this_program(), type, name, language);
  if (found == nullptr) return {};
  HGLOBAL loaded = ::LoadResource(this_program(), found);
  return {static_cast<const char*>(::LockResource(loaded)),
          ::SizeofResource(this_program(), found)};
}

TEST(ProgramIconGroup, HoldsSixPngImagesInEnglishUnitedStates) {
  const WORD english_us = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
  ASSERT_EQ(english_us, 1033);
  // Looked up for US English only, so a group stored under another language gives an empty view
  // and fails the size check.
  const auto group =
      resource_bytes(MAKEINTRESOURCEW(14), MAKEINTRESOURCEW(program_icon), english_us);
  ASSERT_GE(group.size(), sizeof(GroupHeader));
  GroupHeader header;
  std::memcpy(&header, group.data(), sizeof(header));
  EXPECT_EQ(header.reserved, 0);
  EXPECT_EQ(header.type, 1);
  ASSERT_EQ(header.count, 6);
  // 6 + 6 * 14 = 90 bytes: nothing may follow the six entries.
  ASSERT_EQ(group.size(), sizeof(GroupHeader) + 6 * sizeof(GroupEntry));

  const int sizes[] = {16, 24, 32, 48, 64, 256};
  for (int i = 0; i < 6; ++i) {
    GroupEntry entry;
    // Copying each entry into a local avoids reading a struct straight from the raw resource
    // bytes.
    std::memcpy(&entry, group.data() + sizeof(GroupHeader) + i * sizeof(GroupEntry), sizeof(entry));
    // A width or height byte of 0 stands for 256, hence sizes[i] % 256.
    EXPECT_EQ(entry.width, sizes[i] % 256);
    EXPECT_EQ(entry.height, sizes[i] % 256);
    EXPECT_EQ(entry.colour_count, 0);
    EXPECT_EQ(entry.reserved, 0);
    EXPECT_EQ(entry.planes, 1);
    EXPECT_EQ(entry.bit_count, 32);
    EXPECT_EQ(entry.id, i + 1);
    const auto image = resource_bytes(MAKEINTRESOURCEW(3), MAKEINTRESOURCEW(entry.id), english_us);
    // Entry ids run 1 to 6 in order, and each image's real size must equal the size recorded in
    // the directory.
    EXPECT_EQ(image.size(), entry.bytes_in_resource);
    EXPECT_TRUE(image.starts_with("\x89PNG\r\n\x1a\n")) << "image " << entry.id;
  }
}

}  // namespace
}  // namespace shell::win32

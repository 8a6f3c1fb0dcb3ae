#!/usr/bin/env python3
"""Writes the icons that the icon-reading tests load, as classic BMP-payload .ico files.

Usage: make_test_icons.py OUTPUT_DIR

no_alpha.ico   32 x 32, 32 bpp, every alpha byte 0; its mask is black (opaque) in the left half.
own_alpha.ico  32 x 32, 32 bpp with its own alpha (some pixels 0); its mask is all white.
monochrome.ico 32 x 32, 1 bpp: a mask only, no colour image.
Pixel (x, y) of both colour images is blue 8x, green 8y, red 200 (rows stored bottom-up).
"""
import os
import struct
import sys

SIZE = 32


def mask_rows(opaque_left_half):
    # 1 bpp rows padded to 32 bits: bit 0 = black = drawn.
    row = bytes([0x00, 0x00, 0xFF, 0xFF]) if opaque_left_half else bytes([0xFF] * 4)
    return row * SIZE


def colour_rows(alpha):
    data = b""
    for y in reversed(range(SIZE)):  # bottom-up
        for x in range(SIZE):
            data += bytes([8 * x, 8 * y, 200, alpha(x, y)])
    return data


def bitmap_header(bits_per_pixel, image_size):
    # The height counts the colour image and the mask together.
    return struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, bits_per_pixel, 0, image_size, 0, 0,
                       2 if bits_per_pixel == 1 else 0, 0)


def icon_file(image, bits_per_pixel):
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, bits_per_pixel, len(image), 6 + 16)
    return header + entry + image


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    no_alpha = colour_rows(lambda x, y: 0) + mask_rows(opaque_left_half=True)
    write(os.path.join(out_dir, "no_alpha.ico"),
          icon_file(bitmap_header(32, len(no_alpha)) + no_alpha, 32))

    own_alpha = colour_rows(lambda x, y: (x * 8 + y) % 256) + mask_rows(opaque_left_half=False)
    write(os.path.join(out_dir, "own_alpha.ico"),
          icon_file(bitmap_header(32, len(own_alpha)) + own_alpha, 32))

    # Monochrome: a black-and-white palette, then the XOR image and the AND mask, 1 bpp each.
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    mono = palette + bytes([0xAA] * 4 * SIZE) + mask_rows(opaque_left_half=True)
    write(os.path.join(out_dir, "monochrome.ico"),
          icon_file(bitmap_header(1, len(mono) - len(palette)) + mono, 1))


if __name__ == "__main__":
    main(sys.argv[1])

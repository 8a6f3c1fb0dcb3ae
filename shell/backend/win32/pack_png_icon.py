#!/usr/bin/env python3
"""Writes an .ico file whose images are the given PNG files, stored as PNG.

Usage: pack_png_icon.py OUTPUT.ico IMAGE.png...

Each directory entry: width and height (0 for 256), colour count 0, reserved 0, 1 plane, 32 bits
per pixel, the PNG's byte size and its offset. Only 8-bit RGBA PNGs of at most 256 x 256 pixels are
accepted, so the icon group that the resource compiler makes from this file holds exactly them.
"""
import struct
import sys

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def png_size(path, data):
    if not data.startswith(PNG_SIGNATURE) or data[12:16] != b"IHDR":
        sys.exit(f"{path}: not a PNG file")
    width, height, depth, colour_type = struct.unpack(">IIBB", data[16:26])
    if depth != 8 or colour_type != 6:
        sys.exit(f"{path}: not 8-bit RGBA")
    if not (1 <= width <= 256 and 1 <= height <= 256):
        sys.exit(f"{path}: {width}x{height} does not fit in an icon")
    return width, height


def main(output, images):
    if not images:
        sys.exit("no images given")
    payloads = []
    for path in images:
        with open(path, "rb") as f:
            data = f.read()
        payloads.append((png_size(path, data), data))

    header = struct.pack("<HHH", 0, 1, len(payloads))
    offset = len(header) + 16 * len(payloads)
    entries = b""
    for (width, height), data in payloads:
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(output, "wb") as f:
        f.write(header + entries + b"".join(data for _, data in payloads))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])

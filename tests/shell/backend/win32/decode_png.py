#!/usr/bin/env python3
"""Decodes 8-bit RGBA, non-interlaced PNG files to raw RGBA rows (top row first).

Usage: decode_png.py OUTPUT_DIR IMAGE.png...   writes OUTPUT_DIR/<name>.rgba for each image.
The tests compare the pixels read back from the icon resource with these.
"""
import os
import struct
import sys
import zlib


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def decode(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour == 6 and interlace == 0
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = 4 * width
    out = bytearray()
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = row[i - 4] if i >= 4 else 0
            up = previous[i]
            up_left = previous[i - 4] if i >= 4 else 0
            predictor = [0, left, up, (left + up) // 2, paeth(left, up, up_left)][kind]
            row[i] = (row[i] + predictor) & 0xFF
        out += row
        previous = row
    return bytes(out)


def main(out_dir, images):
    os.makedirs(out_dir, exist_ok=True)
    for path in images:
        with open(path, "rb") as f:
            pixels = decode(f.read())
        name = os.path.splitext(os.path.basename(path))[0]
        with open(os.path.join(out_dir, name + ".rgba"), "wb") as f:
            f.write(pixels)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])

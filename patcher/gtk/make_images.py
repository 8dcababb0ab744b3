#!/usr/bin/env python3
"""Draws the updater window's images and writes them, with their resource list, into a folder:
make_images.py <folder>. Only the standard library: PNGs are written by hand."""

import os
import struct
import sys
import zlib


def png(width, height, pixel):
    """pixel(x, y) -> (r, g, b, a)."""
    rows = b"".join(
        b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height)
    )

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def square(colour, edge):
    def pixel(x, y):
        border = x in (0, 15) or y in (0, 15)
        return edge + (255,) if border else colour + (255,)
    return pixel


def triangle(down):
    """An arrow head: down opens the log, up closes it."""
    def pixel(x, y):
        row = (15 - y) if down else y
        inside = 4 <= row <= 11 and abs(x - 7.5) <= (row - 4) * 0.9 + 0.5
        return (40, 40, 40, 255) if inside else (0, 0, 0, 0)
    return pixel


def emblem(x, y):
    """The large picture: a cyan chevron over a dark hull shape, 61 x 77."""
    cx = 30
    hull = abs(x - cx) <= 26 - y * 0.28 and 6 <= y <= 74
    chevron = 0 <= (y - 12) - abs(x - cx) * 0.9 <= 9 and y < 58
    if chevron:
        return (0, 220, 230, 255)
    if hull:
        shade = 40 + y
        return (shade // 3, shade // 2, shade // 2 + 20, 255)
    return (0, 0, 0, 0)


def program_icon(size):
    def pixel(x, y):
        scaled = lambda v: v * 61 // size
        return emblem(scaled(x), y * 77 // size)
    return pixel


IMAGES = {
    "hide-log.png": (16, 16, triangle(False)),
    "show-log.png": (16, 16, triangle(True)),
    "light-off.png": (16, 16, square((0, 96, 96), (0, 64, 64))),
    "light-on.png": (16, 16, square((0, 255, 255), (0, 160, 160))),
    "picture.png": (61, 77, emblem),
    "icon-16.png": (16, 16, program_icon(16)),
    "icon-32.png": (32, 32, program_icon(32)),
    "icon-48.png": (48, 48, program_icon(48)),
}


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, (width, height, pixel) in IMAGES.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(png(width, height, pixel))
    with open(os.path.join(folder, "refitter.gresource.xml"), "w") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n<gresources>\n  <gresource prefix="/refitter">\n')
        for name in IMAGES:
            out.write("    <file>%s</file>\n" % name)
        out.write("  </gresource>\n</gresources>\n")


if __name__ == "__main__":
    main()

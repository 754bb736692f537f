#!/usr/bin/env python3
"""Draws the seven flag pictures of the About text's language buttons, the Windows
settings dialog's glyphs and the web page's buttons alike, as BMP files: United Kingdom, France and Italy with 24-bit pixels, Galicia, Spain,
Germany and Portugal with 8-bit palette pixels.
Usage: make_flags.py OUTPUT_DIRECTORY"""
import math
import struct
import sys
from pathlib import Path

WHITE = (255, 255, 255)


def union_jack(u, v):
    """The flag is drawn on a 60 x 30 grid, whatever the pixel size."""
    blue, red = (1, 33, 105), (200, 16, 46)
    if abs(u - 30) < 3 or abs(v - 15) < 3:
        return red
    if abs(u - 30) < 5 or abs(v - 15) < 5:
        return WHITE
    # Signed distances from the two diagonals, positive below them.
    for d in ((2 * v - u) / math.sqrt(5), (2 * v - 60 + u) / math.sqrt(5)):
        if abs(d) < 3:
            # The red stripes are counterchanged: below the diagonal on the
            # hoist half, above it on the fly half.
            below = d > 0
            if abs(d) < 2 and d != 0 and below == (u < 30):
                return red
            return WHITE
    return blue


def galicia(u, v):
    """White with a sky-blue band from the upper hoist to the lower fly."""
    distance = (2 * v - u) / math.sqrt(5)
    return (0, 153, 204) if abs(distance) < 4.5 else WHITE


def spain(u, v):
    return (241, 191, 0) if 7 <= v < 23 else (170, 21, 27)


def france(u, v):
    return (0, 35, 149) if u < 20 else WHITE if u < 40 else (237, 41, 57)


def germany(u, v):
    return (0, 0, 0) if v < 10 else (221, 0, 0) if v < 20 else (255, 204, 0)


def italy(u, v):
    return (0, 146, 70) if u < 20 else WHITE if u < 40 else (206, 43, 55)


def portugal(u, v):
    """Green hoist, red fly, and on their border the yellow sphere around the
    red shield with its white centre."""
    green, red, yellow = (0, 102, 0), (218, 41, 28), (255, 225, 0)
    cx, cy = 24, 15
    if abs(u - cx) < 3.5 and abs(v - cy) < 4.5:
        return WHITE if abs(u - cx) < 1.8 and abs(v - cy) < 2.5 else red
    if 6.5 <= math.hypot((u - cx) * 0.9, v - cy) < 9.5:
        return yellow
    return green if u < cx else red


# Resource file name, painter, width, height, bits per pixel.
FLAGS = [
    ("uk", union_jack, 28, 18, 24),
    ("galicia", galicia, 28, 18, 8),
    ("spain", spain, 28, 18, 8),
    ("france", france, 28, 17, 24),
    ("germany", germany, 28, 17, 8),
    ("italy", italy, 28, 17, 24),
    ("portugal", portugal, 28, 18, 8),
]


def pixels(painter, width, height):
    """Rows of colours, top row first, each pixel taken at its centre on the
    painter's 60 x 30 grid."""
    return [[painter((x + 0.5) * 60 / width, (y + 0.5) * 30 / height) for x in range(width)]
            for y in range(height)]


def bmp(rows, bits):
    height, width = len(rows), len(rows[0])
    stride = (width * bits // 8 + 3) & ~3
    palette = b""
    if bits == 8:
        colours = sorted({c for row in rows for c in row})
        index = {c: i for i, c in enumerate(colours)}
        palette = b"".join(bytes((b, g, r, 0)) for r, g, b in colours)
        encode = lambda row: bytes(index[c] for c in row)
    else:
        encode = lambda row: b"".join(bytes((b, g, r)) for r, g, b in row)
    # BMP rows run bottom-up, each padded to four bytes.
    data = b"".join(encode(row).ljust(stride, b"\0") for row in reversed(rows))
    colours_used = len(palette) // 4
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(data), 2835, 2835,
                       colours_used, 0)
    return header + info + palette + data


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for name, painter, width, height, bits in FLAGS:
        (out / f"{name}.bmp").write_bytes(bmp(pixels(painter, width, height), bits))


if __name__ == "__main__":
    main()

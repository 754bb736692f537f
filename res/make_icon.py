#!/usr/bin/env python3
"""Writes the program icon: one 32 x 32 image in 256 colours, white
single-pixel stars scattered on black. Usage: make_icon.py OUTPUT.ico"""
import random
import struct
import sys

SIZE = 32
STARS = 40
BLACK, WHITE = 0, 1


def star_field():
    """Rows of palette indices, top row first. The seed is fixed, so every
    build makes the same icon; no two stars touch, not even at a corner."""
    rng = random.Random(1999)
    pixels = [[BLACK] * SIZE for _ in range(SIZE)]
    placed = 0
    while placed < STARS:
        x, y = rng.randrange(SIZE), rng.randrange(SIZE)
        neighbours = (pixels[j][i]
                      for j in range(max(0, y - 1), min(SIZE, y + 2))
                      for i in range(max(0, x - 1), min(SIZE, x + 2)))
        if any(p == WHITE for p in neighbours):
            continue
        pixels[y][x] = WHITE
        placed += 1
    return pixels


def icon_file(pixels):
    palette = bytearray(256 * 4)  # B, G, R, 0 per entry; all black but one
    palette[WHITE * 4:WHITE * 4 + 3] = b"\xff\xff\xff"
    # Bitmap rows in an icon run bottom-up; 32 one-byte pixels need no padding.
    colour = b"".join(bytes(row) for row in reversed(pixels))
    # The AND mask: one bit per pixel, all clear (opaque), rows of 4 bytes.
    mask = bytes(SIZE * SIZE // 8)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 8, 0,
                         len(colour) + len(mask), 0, 0, 256, 0)
    image = header + bytes(palette) + colour + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    # Width, height, colour count (0 means 256), reserved, planes, bits,
    # size of the image, where it starts.
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 8, len(image), 6 + 16)
    return directory + entry + image


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], "wb") as out:
        out.write(icon_file(star_field()))


if __name__ == "__main__":
    main()

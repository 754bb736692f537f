#!/usr/bin/env python3
"""Writes the page: the template with the flag pictures put into it, so that the
folder holds only the page, the module and the icon. The flags come from the
script that draws the Windows dialog's (about/make_flags.py), its painters
drawn at SCALE times the dialog's size: a button shows each at the dialog's
size, sharp on screens of up to SCALE device pixels to a CSS pixel.
Usage: make_page.py TEMPLATE OUTPUT"""
import base64
import struct
import sys
import zlib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "about"))
import make_flags  # noqa: E402

SCALE = 3


def png(rows):
    """Rows of (red, green, blue) as a PNG file."""
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(channel for pixel in row for channel in pixel) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def flag_pictures():
    pictures = []
    for name, painter, width, height, _ in make_flags.FLAGS:
        data = base64.b64encode(png(make_flags.pixels(painter, width * SCALE, height * SCALE))).decode()
        pictures.append(f'<img data-flag="{name}" alt="" width="{width}" height="{height}" '
                        f'src="data:image/png;base64,{data}">')
    return "".join(pictures)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    template, output = Path(sys.argv[1]), Path(sys.argv[2])
    page = template.read_text(encoding="utf-8")
    if "@FLAG_PICTURES@" not in page:
        sys.exit(f"{template}: no @FLAG_PICTURES@ in it")
    output.write_text(page.replace("@FLAG_PICTURES@", flag_pictures()), encoding="utf-8")


if __name__ == "__main__":
    main()

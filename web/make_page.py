#!/usr/bin/env python3
"""Writes the page: the template with the flag pictures put into it, so that the
folder holds only the page, the module and the icon.
Usage: make_page.py TEMPLATE FLAG_DIRECTORY OUTPUT"""
import base64
import sys
from pathlib import Path


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    template, flags, output = Path(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3])
    pictures = "".join(
        f'<img data-flag="{bmp.stem}" alt="" src="data:image/bmp;base64,'
        f'{base64.b64encode(bmp.read_bytes()).decode()}">'
        for bmp in sorted(flags.glob("*.bmp")))
    page = template.read_text(encoding="utf-8")
    if "@FLAG_PICTURES@" not in page:
        sys.exit(f"{template}: no @FLAG_PICTURES@ in it")
    output.write_text(page.replace("@FLAG_PICTURES@", pictures), encoding="utf-8")


if __name__ == "__main__":
    main()

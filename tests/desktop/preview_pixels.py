"""The preview as a screenshot shows it: the black rectangle of the star field, found in
the desktop's picture whatever the window's place, and what its pixels say."""
from PIL import Image

PREVIEW = (320, 200)


def preview_of(shot):
    """The preview's pixels (a Shot), or None when no rectangle of its size is black
    enough. A desktop's own black bars are wider than the preview and are passed over."""
    picture = Image.frombytes("RGB", (shot.width, shot.height), shot.pixels)
    black = picture.convert("L").point(lambda v: 255 if v == 0 else 0).tobytes()
    w = shot.width
    width, height = PREVIEW
    rows = [y for y in range(shot.height) if width // 4 <= black[y * w:(y + 1) * w].count(255) <= width + 8]
    # The longest run of such rows.
    best, start = (0, 0), None
    for i, y in enumerate(rows + [None]):
        if start is not None and (y is None or y != rows[i - 1] + 1):
            if rows[i - 1] - start + 1 > best[1] - best[0]:
                best = (start, rows[i - 1] + 1)
            start = None
        if y is not None and start is None:
            start = y
    top, bottom = best
    if bottom - top < height * 9 // 10:
        return None
    columns = [x for x in range(w)
               if sum(1 for y in range(top, bottom, 4) if black[y * w + x] == 255) >= (bottom - top) // 16]
    if not columns:
        return None
    left, right = columns[0], columns[-1] + 1
    return shot.crop(left, top, right - left, bottom - top)


def lit(preview):
    """The colours of the pixels that are not black."""
    p = preview.pixels
    return [tuple(p[i:i + 3]) for i in range(0, len(p), 3) if p[i] or p[i + 1] or p[i + 2]]


def coloured(pixels):
    return [c for c in pixels if not c[0] == c[1] == c[2]]

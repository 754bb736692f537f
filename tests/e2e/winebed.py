"""A test bed of its own for tests that need a display the shared one is not: one Xvfb of a
given size, cut into monitors with RandR 1.5, and a Wine prefix with settings of its own,
started by the same session owner as every other (scripts/wine-session.sh), so each
display gets a wineserver of its own (one must never serve two displays). The prefix is
kept between runs under build/wine/ and made again when its registry values change.

Wine reads the monitors through its Xinerama path (UseXRandR=N): its default XRandR path
sees one monitor however the screen is cut.
"""
import struct
import subprocess
import tempfile
from pathlib import Path

from testbed import DRIVER, ROOT, SCR64, TIMEOUT, Driver, WineProcess, WineSession, wait_until, xdotool

# The test files import the test bed's names from here, with the bed.
__all__ = ["DRIVER", "ROOT", "SCR64", "wait_until", "Shot", "Bed"]


class Shot:
    """A screenshot of the whole X screen, as rows of packed 8-bit red, green, blue."""

    def __init__(self, width, height, rgb):
        assert len(rgb) == width * height * 3, "the screenshot has the wrong size"
        self.width, self.height, self.data = width, height, rgb

    def region(self, rect):
        """Counts of white (the -wr root), black and other pixels in an X rectangle, and
        the centre of mass of the pixels that are not black (None if there are none)."""
        left, top, right, bottom = rect
        white = black = 0
        sx = sy = lit = 0
        for y in range(top, bottom):
            start = (y * self.width + left) * 3
            row = self.data[start:start + (right - left) * 3]
            if row.count(0) == len(row):
                black += right - left
                continue
            for x in range(right - left):
                pixel = row[3 * x:3 * x + 3]
                if pixel == b"\0\0\0":
                    black += 1
                    continue
                if pixel == b"\xff\xff\xff":
                    white += 1
                lit += 1
                sx += x
                sy += y - top
        centre = (sx / lit, sy / lit) if lit else None
        return {"white": white, "black": black, "lit": lit, "centre": centre}


class Bed:
    """Xvfb of `screen` size cut into `heads` (name, width, height, x, y; the first is the
    primary), and the Wine prefix `prefix` with `registry` entries (key, name, type, value)."""

    def __init__(self, screen, heads, prefix, registry, workdir):
        self.workdir = Path(workdir)
        self.started = []
        monitors = [(name, f"{width}/{width // 4}x{height}/{height // 4}+{x}+{y}")
                     for name, width, height, x, y in heads]
        self.session = WineSession(prefix, geometry=f"{screen[0]}x{screen[1]}", monitors=monitors,
                                   registry=registry)
        self.env = self.session.env
        self._driver = Driver(self.env)

    def close(self):
        for process in self.started:
            process.kill()
        self.session.stop()

    def start(self, program, *args, settings=None, debug=None, folder=None):
        """Starts a Wine program in `folder` (default: a fresh one), with the settings file
        given; WINEDEBUG as `debug` says."""
        if folder is None:
            folder = Path(tempfile.mkdtemp(dir=self.workdir))
        if settings is not None:
            (folder / "Cosmara.ini").write_bytes(settings)
        env = dict(self.env, WINEDEBUG=debug) if debug else self.env
        log = folder / f"{Path(program).stem}-{len(self.started)}.log"
        process = WineProcess(program, args, folder, log, env=env)
        self.started.append(process)
        return process

    def driver(self, *args, timeout=TIMEOUT, check=True):
        """What the driver program printed."""
        return self._driver.run(*args, timeout=timeout, check=check).stdout

    def sync(self, hwnd):
        """Whether the window is there and its thread back in its message loop."""
        return self._driver.sync(hwnd)

    def json(self, *args, **kwargs):
        return self._driver.json(*args, **kwargs)

    def xdotool(self, *args):
        xdotool(*args, env=self.env)

    def xrandr(self, *args):
        subprocess.run(["xrandr", *map(str, args)], env=self.env, check=True, timeout=TIMEOUT, capture_output=True)

    def xwd(self):
        return subprocess.run(["xwd", "-root", "-silent"], env=self.env, check=True, timeout=TIMEOUT,
                              capture_output=True).stdout

    def shot(self):
        xwd = self.xwd()
        width, height = struct.unpack_from(">II", xwd, 16)
        # ImageMagick reads whichever pixel layout xwd chose (it changes once Wine has
        # installed its colormap).
        rgb = subprocess.run(["convert", "xwd:-", "-depth", "8", "rgb:-"], input=xwd, check=True,
                             timeout=TIMEOUT, capture_output=True).stdout
        return Shot(width, height, rgb)

    def png(self, path, scale=None):
        """The screen as a PNG file (ImageMagick), scaled down by `scale` percent."""
        xwd = self.xwd()
        args = ["convert", "xwd:-"] + (["-resize", f"{scale}%"] if scale else []) + [str(path)]
        subprocess.run(args, input=xwd, check=True, timeout=TIMEOUT)

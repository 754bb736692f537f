"""Helpers of the X11 edition's end-to-end tests: the test's own Xlib connection
(ctypes), pictures from xwd, and the running hack. Virtual X servers, waiting and the
process wrapper come from tests/support/testbed.py, shared with the Windows edition's."""
import array
import ctypes
import ctypes.util
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import pytest

# The test files import these from here.
from testbed import ROOT, TIMEOUT, Process, wait_until
from testbed import Display as XServer

__all__ = ["ROOT", "TIMEOUT", "Process", "wait_until", "XServer", "BIN", "Shot", "XClient", "Hack",
           "require_binary"]

BIN = Path(os.environ.get("COSMARA_LINUX_BIN", ROOT / "build/linux/x11/cosmara"))


_xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
_xlib.XOpenDisplay.restype = ctypes.c_void_p
_xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
_xlib.XDefaultRootWindow.restype = ctypes.c_ulong
_xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_xlib.XCreateSimpleWindow.restype = ctypes.c_ulong
_xlib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                      ctypes.c_ulong]
for _name in ("XMapWindow", "XDestroyWindow"):
    getattr(_xlib, _name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_xlib.XResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint]
_xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
_xlib.XInternAtom.restype = ctypes.c_ulong
_xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]


class _VisualInfo(ctypes.Structure):
    _fields_ = [("visual", ctypes.c_void_p), ("visualid", ctypes.c_ulong), ("screen", ctypes.c_int),
                ("depth", ctypes.c_int), ("c_class", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("colormap_size", ctypes.c_int), ("bits_per_rgb", ctypes.c_int)]


class _SetWindowAttributes(ctypes.Structure):
    _fields_ = [("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
                ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("cursor", ctypes.c_ulong)]


_xlib.XMatchVisualInfo.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                   ctypes.POINTER(_VisualInfo)]
_xlib.XCreateColormap.restype = ctypes.c_ulong
_xlib.XCreateColormap.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p, ctypes.c_int]
_xlib.XCreateWindow.restype = ctypes.c_ulong
_xlib.XCreateWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_void_p, ctypes.c_ulong,
                                ctypes.POINTER(_SetWindowAttributes)]


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]


class XClient:
    """The test's own connection: makes, resizes and destroys windows, and asks a
    window to close as a window manager would."""

    def __init__(self, server):
        self.display = _xlib.XOpenDisplay(server.name.encode())
        assert self.display, "cannot open " + server.name

    def create_window(self, width, height):
        window = _xlib.XCreateSimpleWindow(self.display, _xlib.XDefaultRootWindow(self.display),
                                           0, 0, width, height, 0, 0, 0)
        _xlib.XMapWindow(self.display, window)
        _xlib.XSync(self.display, 0)
        return window

    def create_window_of_depth(self, width, height, depth):
        """A window of a TrueColor visual of this depth (32: with an alpha byte), or
        None when the server has no such visual."""
        info = _VisualInfo()
        if not _xlib.XMatchVisualInfo(self.display, 0, depth, 4, ctypes.byref(info)):  # TrueColor
            return None
        root = _xlib.XDefaultRootWindow(self.display)
        attributes = _SetWindowAttributes()
        attributes.colormap = _xlib.XCreateColormap(self.display, root, info.visual, 0)
        attributes.border_pixel = 0
        attributes.background_pixel = 0
        mask = (1 << 13) | (1 << 3) | (1 << 1)  # CWColormap | CWBorderPixel | CWBackPixel
        window = _xlib.XCreateWindow(self.display, root, 0, 0, width, height, 0, depth, 1,
                                     info.visual, mask, ctypes.byref(attributes))
        _xlib.XMapWindow(self.display, window)
        _xlib.XSync(self.display, 0)
        return window

    def resize(self, window, width, height):
        _xlib.XResizeWindow(self.display, window, width, height)
        _xlib.XSync(self.display, 0)

    def create_window_with_alpha(self, width, height):
        """A window of a 32-bit TrueColor visual, whose top byte is opacity; the test
        is skipped where the server has none."""
        window = self.create_window_of_depth(width, height, 32)
        if window is None:
            pytest.skip("this X server has no 32-bit TrueColor visual")
        return window

    def resize_in_one_go(self, window, *sizes):
        """The window to each (width, height) in turn, sent together: the program
        hears of them all at once."""
        for width, height in sizes:
            _xlib.XResizeWindow(self.display, window, width, height)
        _xlib.XSync(self.display, 0)

    def destroy(self, window):
        _xlib.XDestroyWindow(self.display, window)
        _xlib.XSync(self.display, 0)

    def ask_to_close(self, window):
        event = _ClientMessage()
        event.type = 33  # ClientMessage
        event.window = window
        event.message_type = _xlib.XInternAtom(self.display, b"WM_PROTOCOLS", 0)
        event.format = 32
        event.data[0] = _xlib.XInternAtom(self.display, b"WM_DELETE_WINDOW", 0)
        _xlib.XSendEvent(self.display, window, 0, 0, ctypes.byref(event))
        _xlib.XSync(self.display, 0)

    def close(self):
        if self.display:
            _xlib.XCloseDisplay(self.display)
            self.display = None


class Shot:
    """A window's pixels as xwd gives them: 32-bit values, 0x00RRGGBB."""

    def __init__(self, server, window="root"):
        args = ["xwd", "-silent", "-display", server.name]
        args += ["-root"] if window == "root" else ["-id", str(window)]
        data = subprocess.run(args, check=True, capture_output=True, timeout=TIMEOUT).stdout
        header = array.array("I", data[:100])
        if sys.byteorder == "little":
            header.byteswap()
        header_size, depth, width, height = header[0], header[3], header[4], header[5]
        byte_order, bits_per_pixel, bytes_per_line, ncolors = header[7], header[11], header[12], header[19]
        assert bits_per_pixel == 32, f"depth {depth}, {bits_per_pixel} bits per pixel"
        start = header_size + 12 * ncolors
        pixels = array.array("I", data[start:start + bytes_per_line * height])
        if (byte_order == 1) != (sys.byteorder == "big"):
            pixels.byteswap()
        self.width, self.height, self.stride = width, height, bytes_per_line // 4
        self.pixels = pixels

    def at(self, x, y):
        return self.pixels[y * self.stride + x] & 0xFFFFFF

    def lit(self):
        """(x, y) of every pixel that is not black."""
        return [(i % self.stride, i // self.stride) for i, v in enumerate(self.pixels)
                if v & 0xFFFFFF and i % self.stride < self.width]

    def differs_from(self, other):
        return sum(1 for a, b in zip(self.pixels, other.pixels) if (a ^ b) & 0xFFFFFF)


class Hack(Process):
    """A running cosmara, in an empty directory of its own (so that a settings file
    it should not touch would show), with its output captured."""

    def __init__(self, args, env, cwd=None):
        self.own_dir = cwd is None
        self.dir = Path(cwd or tempfile.mkdtemp(prefix="cosmara-linux-"))
        self.logs = Path(tempfile.mkdtemp(prefix="cosmara-linux-output-"))
        super().__init__([BIN, *args], self.dir, self.logs / "stdout", env=env, errors=self.logs / "stderr")
        self.process = self.popen

    def end(self, timeout=TIMEOUT):
        """Exit code, stdout and stderr once it has ended by itself."""
        code = self.popen.wait(timeout=timeout)
        return code, self.output(), self.errors()

    def kill(self):
        """Ends it if it still runs, and removes its folders."""
        super().kill()
        shutil.rmtree(self.logs, ignore_errors=True)
        if self.own_dir:
            shutil.rmtree(self.dir, ignore_errors=True)

    def rss_kb(self):
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0

    def shm_segments(self):
        """Shared-memory segments this process made (ipcs lists the creator)."""
        out = subprocess.run(["ipcs", "-m", "-p"], capture_output=True, text=True).stdout
        return [line for line in out.splitlines() if line.split()[2:3] == [str(self.pid)]]


def require_binary():
    assert BIN.exists(), f"{BIN} is missing: cmake --build --preset linux --target cosmara"

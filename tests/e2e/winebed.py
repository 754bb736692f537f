"""A test bed of its own for tests that need a display the shared one is not: one Xvfb of a
given size, cut into monitors with RandR 1.5, and a Wine prefix with settings of its own.
Each display gets a wineserver of its own (one must never serve two displays); the prefix
is kept between runs under build/wine/.

Wine reads the monitors through its Xinerama path (UseXRandR=N): its default XRandR path
sees one monitor however the screen is cut.
"""
import json
import os
import platform
import signal
import struct
import subprocess
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
WINE64 = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"
SCR64 = Path(os.environ.get("COSMARA_SCR64", ROOT / "build/win64/app/Cosmara.scr"))
DRIVER = Path(os.environ.get("COSMARA_DRIVER", ROOT / "build/win64/tests/e2e/cosmara_driver.exe"))
TIMEOUT = 20
# Without address randomization, as the scripts start Wine (see scripts/wine-env.sh).
NO_ASLR = ["setarch", platform.machine(), "-R"]


def wait_until(condition, what, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        assert time.monotonic() < deadline, what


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


class Process:
    """A Wine program in a process group of its own, output to a file."""

    def __init__(self, command, cwd, env, log):
        self.log = log
        with open(log, "wb") as out:
            self.popen = subprocess.Popen(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=out,
                                          stderr=subprocess.STDOUT, start_new_session=True)

    def running(self):
        return self.popen.poll() is None

    def wait(self, timeout=TIMEOUT):
        try:
            return self.popen.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def output(self):
        return Path(self.log).read_text(errors="replace")

    def kill(self):
        if self.running():
            os.killpg(self.popen.pid, signal.SIGKILL)
            self.popen.wait(timeout=TIMEOUT)


class Bed:
    """Xvfb of `screen` size cut into `heads` (name, width, height, x, y; the first is the
    primary), and the Wine prefix `prefix` with `registry` entries (key, name, type, value)."""

    def __init__(self, screen, heads, prefix, registry, workdir):
        self.workdir = Path(workdir)
        self.started = []
        self.xvfb = None
        self.env = None
        self._start_xvfb(screen)
        try:
            for index, (name, width, height, x, y) in enumerate(heads):
                subprocess.run(["xrandr", "--setmonitor", name,
                                f"{width}/{width // 4}x{height}/{height // 4}+{x}+{y}",
                                "screen" if index == 0 else "none"],
                               env=self.env, check=True, timeout=TIMEOUT, capture_output=True)
            self._prefix(Path(prefix), registry)
            subprocess.run([WINESERVER, "-p"], env=self.env, timeout=TIMEOUT, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except BaseException:
            self.close()
            raise

    def _start_xvfb(self, screen):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-screen", "0", f"{screen[0]}x{screen[1]}x24", "-wr", "-noreset",
                                      "-nolisten", "tcp", "-displayfd", str(write)], pass_fds=(write,),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as numbers:
            number = numbers.readline().strip()
        assert number, "Xvfb did not start"
        self.env = dict(os.environ, DISPLAY=f":{number}", WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
                        WINELOADER=WINE64, WINESERVER=WINESERVER)

    def _prefix(self, prefix, registry):
        self.env["WINEPREFIX"] = str(prefix)
        ready = prefix / ".cosmara-ready"
        if ready.exists():
            return
        subprocess.run(["rm", "-rf", str(prefix)], check=True)
        prefix.parent.mkdir(parents=True, exist_ok=True)
        quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(NO_ASLR + [WINE64, "wineboot", "-i"], env=self.env, timeout=600, **quiet)
        entries = [("HKCU\\Software\\Wine\\WineDbg", "ShowCrashDialog", "REG_DWORD", "0"),
                   ("HKCU\\Software\\Wine\\X11 Driver", "Managed", "REG_SZ", "N")] + list(registry)
        for key, name, kind, value in entries:
            subprocess.run(NO_ASLR + [WINE64, "reg", "add", key, "/v", name, "/t", kind, "/d", value, "/f"],
                           env=self.env, timeout=120, check=True, **quiet)
        # The registry reaches the disk when the wineserver ends.
        subprocess.run([WINESERVER, "-k"], env=self.env, timeout=TIMEOUT, **quiet)
        wait_until(lambda: subprocess.run([WINESERVER, "-w"], env=self.env, timeout=60).returncode == 0,
                   "the wineserver did not end")
        ready.touch()

    def close(self):
        for process in self.started:
            process.kill()
        if self.env and "WINEPREFIX" in self.env:
            subprocess.run([WINESERVER, "-k"], env=self.env, timeout=TIMEOUT, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait(timeout=TIMEOUT)
            self.xvfb = None

    def start(self, program, *args, settings=None, debug=None, folder=None):
        """Starts a Wine program in `folder` (default: a fresh one), with the settings file
        given; WINEDEBUG as `debug` says."""
        if folder is None:
            folder = Path(tempfile.mkdtemp(dir=self.workdir))
        if settings is not None:
            (folder / "Cosmara.ini").write_bytes(settings)
        env = dict(self.env, WINEDEBUG=debug) if debug else self.env
        log = folder / f"{Path(program).stem}-{len(self.started)}.log"
        process = Process(NO_ASLR + [WINE64, str(program), *map(str, args)], folder, env, log)
        self.started.append(process)
        return process

    def driver(self, *args, timeout=TIMEOUT, check=True):
        with tempfile.TemporaryFile() as out:
            code = subprocess.run(NO_ASLR + [WINE64, str(DRIVER), *map(str, args)], env=self.env,
                                  stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                  timeout=timeout + 10).returncode
            out.seek(0)
            text = out.read().decode(errors="replace")
        if check:
            assert code == 0, f"driver {args} failed ({code}): {text}"
        return text

    def sync(self, hwnd):
        """Whether the window is there and its thread back in its message loop."""
        return subprocess.run(NO_ASLR + [WINE64, str(DRIVER), "sync", str(hwnd)], env=self.env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=TIMEOUT + 10).returncode == 0

    def json(self, *args, **kwargs):
        return json.loads(self.driver(*args, **kwargs))

    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self.env, check=True, timeout=TIMEOUT)

    def xrandr(self, *args):
        subprocess.run(["xrandr", *map(str, args)], env=self.env, check=True, timeout=TIMEOUT, capture_output=True)

    def shot(self):
        xwd = subprocess.run(["xwd", "-root", "-silent"], env=self.env, check=True, timeout=TIMEOUT,
                             capture_output=True).stdout
        width, height = struct.unpack_from(">II", xwd, 16)
        # ImageMagick reads whichever pixel layout xwd chose (it changes once Wine has
        # installed its colormap).
        rgb = subprocess.run(["convert", "xwd:-", "-depth", "8", "rgb:-"], input=xwd, check=True,
                             timeout=TIMEOUT, capture_output=True).stdout
        return Shot(width, height, rgb)

    def png(self, path, scale=None):
        """The screen as a PNG file (ImageMagick), scaled down by `scale` percent."""
        xwd = subprocess.run(["xwd", "-root", "-silent"], env=self.env, check=True, timeout=TIMEOUT,
                             capture_output=True).stdout
        args = ["convert", "xwd:-"] + (["-resize", f"{scale}%"] if scale else []) + [str(path)]
        subprocess.run(args, input=xwd, check=True, timeout=TIMEOUT)

"""Runs the real Cosmara.scr under Wine on a virtual display and drives it as a person
would: xdotool for keys and the mouse, the driver program for what a person sees.

scripts/e2e.sh (and scripts/test.sh through it) provides DISPLAY and WINEPREFIX; the
programs' paths can be overridden with COSMARA_SCR64, COSMARA_SCR32 and COSMARA_DRIVER.
"""
import json
import os
import signal
import struct
import subprocess
import tempfile
import time
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
WINE64 = "/usr/lib/wine/wine64"
WINE32 = "/usr/lib/wine/wine"
WINESERVER = "/usr/lib/wine/wineserver"

SCR64 = Path(os.environ.get("COSMARA_SCR64", ROOT / "build/win64/app/Cosmara.scr"))
SCR32 = Path(os.environ.get("COSMARA_SCR32", ROOT / "build/win32/app/Cosmara.scr"))
DRIVER = Path(os.environ.get("COSMARA_DRIVER", ROOT / "build/win64/tests/e2e/cosmara_driver.exe"))

SCREEN = (1920, 1080)
FORMS = ("TForm1", "TForm2", "TForm3")

WS_POPUP = 0x80000000
WS_CAPTION = 0x00C00000
WS_THICKFRAME = 0x00040000
WS_MAXIMIZE = 0x01000000
WS_EX_TOPMOST = 0x00000008
WS_EX_TOOLWINDOW = 0x00000080
WS_EX_APPWINDOW = 0x00040000

# Generous, because the machine may be busy building; nothing waits this long when
# the program behaves.
TIMEOUT = 20


def settings_file(colored, rotating, count):
    """The six bytes of Cosmara.ini: two flag bytes and a little-endian int32."""
    return struct.pack("<BBi", colored, rotating, count)


def wait_until(condition, what, timeout=TIMEOUT):
    """Polls until condition() gives something true and returns it; fails after the
    timeout with `what` as the reason. Never used to judge speed."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        assert time.monotonic() < deadline, what


def wine32_works():
    try:
        return subprocess.run([WINE32, "--version"], capture_output=True, timeout=30).returncode == 0
    except OSError:
        return False


class Driver:
    """The project's own Win32 program that reads windows, pixels and system state."""

    def run(self, *args, timeout=TIMEOUT, check=True):
        result = self.start_once(args, timeout)
        # Every way the driver itself fails prints something. A failure with no output at
        # all is Wine failing to start the program (its own message is hidden by
        # WINEDEBUG=-all); the scripts make that rare, and one more start settles it.
        if result.returncode != 0 and not result.stdout and not result.stderr:
            result = self.start_once(args, timeout)
        if check and result.returncode != 0:
            raise AssertionError(f"driver {' '.join(map(str, args))} failed ({result.returncode}): "
                                 f"{result.stdout.strip()} {result.stderr.strip()}")
        return result

    @staticmethod
    def start_once(args, timeout):
        # Files, not pipes: a Wine process may start Wine's own services, which inherit its
        # handles and would keep a pipe open, and reading it to the end, for a long time.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            code = subprocess.run([WINE64, str(DRIVER), *map(str, args)], stdin=subprocess.DEVNULL,
                                  stdout=out, stderr=err, timeout=timeout + 10).returncode
            out.seek(0)
            err.seek(0)
            return subprocess.CompletedProcess(args, code, out.read().decode(), err.read().decode())

    def json(self, *args, **kwargs):
        return json.loads(self.run(*args, **kwargs).stdout)

    def find(self, classes, timeout=TIMEOUT, visible=True):
        """The first top-level window of one of the classes, or None after the timeout."""
        names = ",".join([classes] if isinstance(classes, str) else classes)
        args = ["find", names, timeout * 1000] + (["visible"] if visible else [])
        return json.loads(self.run(*args, timeout=timeout, check=False).stdout or "null")

    def gone(self, classes, timeout=TIMEOUT):
        names = ",".join([classes] if isinstance(classes, str) else classes)
        return self.run("gone", names, timeout * 1000, timeout=timeout, check=False).returncode == 0

    def windows(self, pid=None):
        found = self.json("windows")
        return [w for w in found if pid is None or w["pid"] == pid]

    def children(self, hwnd):
        return self.json("children", hwnd)

    def screen(self):
        return self.json("screen")

    def flag(self):
        return int(self.run("flag").stdout)

    def flag_off(self):
        self.run("flag", "off")

    def cursor(self):
        return self.json("cursor")

    def close(self, hwnd):
        self.run("close", hwnd)

    def sync(self, hwnd):
        """Returns once the window's thread is back in its message loop."""
        return self.run("sync", hwnd, check=False).returncode == 0

    def string(self, path, number):
        result = self.run("string", path, number, check=False)
        return json.loads(result.stdout) if result.returncode == 0 else None


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True, timeout=TIMEOUT)


class Process:
    """A Wine program started in its own process group, so that nothing outlives a test."""

    def __init__(self, command, cwd, log):
        self.log = log
        with open(log, "wb") as out:
            self.popen = subprocess.Popen(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=out,
                                          stderr=subprocess.STDOUT, start_new_session=True)

    def running(self):
        return self.popen.poll() is None

    def wait(self, timeout=TIMEOUT):
        """The exit code, or None if the program is still running after the timeout."""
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


@pytest.fixture(scope="session")
def driver():
    for name in ("DISPLAY", "WINEPREFIX"):
        if not os.environ.get(name):
            pytest.exit(f"{name} is not set: run the end-to-end tests through scripts/e2e.sh", 2)
    if not DRIVER.exists():
        pytest.exit(f"{DRIVER} is missing: build the win64 preset", 2)
    # One wineserver for the whole session: a program then starts in a few hundredths of
    # a second instead of half a second or more.
    # An already running server (exit code 2) serves as well.
    subprocess.run([WINESERVER, "-p"], timeout=TIMEOUT)
    yield Driver()
    subprocess.run([WINESERVER, "-k"], timeout=TIMEOUT)


@pytest.fixture
def launch(driver, tmp_path):
    """Starts a program under Wine in the test's own directory, which holds the settings
    file; everything started is killed afterwards and the system flag reset."""
    started = []

    def start(program, *args, settings=None, wine=WINE64, cwd=None):
        # Another current directory may be given (a mount, say); the log stays here.
        folder = cwd or tmp_path
        if settings is not None:
            (folder / "Cosmara.ini").write_bytes(settings)
        log = tmp_path / f"{Path(program).stem}-{len(started)}.log"
        process = Process([wine, str(program), *map(str, args)], cwd=folder, log=log)
        started.append(process)
        return process

    # The pointer rests in the middle, away from where the tests move it.
    xdotool("mousemove", SCREEN[0] // 2, SCREEN[1] // 2)
    yield start
    leftovers = [p for p in started if p.running()]
    for process in leftovers:
        process.kill()
    # A killed saver leaves the flag on in the wineserver, where the next test would see it.
    if driver.flag():
        driver.flag_off()
    if not driver.gone(FORMS + ("#32770",), timeout=5):
        left = [(w["class"], w["text"], w["pid"]) for w in driver.windows() if w["class"] in FORMS + ("#32770",)]
        pytest.fail(f"windows left over after the test: {left}; "
                    f"programs: {[(p.popen.args, p.popen.returncode) for p in started]}")


@pytest.fixture
def backdrop(driver, launch):
    """A grey window over the whole screen with the arrow cursor, shown before the saver,
    so that a hidden cursor means the saver hid it."""
    launch(DRIVER, "host", 120, 0, 0, *SCREEN)
    window = driver.find("CosmaraTestHost")
    assert window, "the backdrop window did not appear"
    return window


class Running:
    """A started Cosmara.scr and the window it shows."""

    def __init__(self, driver, process, window):
        self.driver = driver
        self.process = process
        self.window = window

    def alive(self):
        """Still running with its window up, after everything sent to it was handled."""
        return self.driver.sync(self.window["hwnd"]) and self.process.running()

    def exit_code(self, failure):
        """The exit code once the program has ended by itself; fails with `failure` if
        it does not."""
        code = self.process.wait()
        assert code is not None, f"{failure}; output: {self.process.output()}"
        return code


class Saver(Running):
    """A running Cosmara.scr /s and the window it shows."""

    def settle(self):
        """Waits until two different frames have been shown: the message loop is then
        running and has taken the mouse-move that Wine, like Windows, sends when a window
        appears under the pointer."""
        first = self.driver.screen()["hash"]
        wait_until(lambda: self.driver.screen()["hash"] != first, "the saver shows no new frames")
        assert self.driver.sync(self.window["hwnd"])

    def closes(self):
        """The exit code once the saver has ended by itself."""
        return self.exit_code("the saver did not close")


@pytest.fixture
def saver(driver, launch):
    def start(*args, settings=None):
        process = launch(SCR64, "/s", *args, settings=settings)
        window = driver.find("TForm1")
        assert window, f"no saver window appeared; output: {process.output()}"
        return Saver(driver, process, window)

    return start

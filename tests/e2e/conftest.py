"""Runs the real Cosmara.scr under Wine on a virtual display and drives it as a person
would: xdotool for keys and the mouse, the driver program for what a person sees.

scripts/e2e.sh and scripts/test.sh run pytest inside a Wine session of their own (display,
prefix, wineserver); run by itself, pytest starts one through scripts/wine-session.sh.
WineSession starts further sessions for a test that needs another screen. The programs'
paths can be overridden with COSMARA_SCR64, COSMARA_SCR32 and COSMARA_DRIVER.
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
# Every Windows program starts through the launcher, which owns the choice of Wine's
# loader and the one retry of a start that Wine failed.
WINE_RUN = ROOT / "scripts/wine-run.sh"
WINE_SESSION = ROOT / "scripts/wine-session.sh"
WINE32 = "/usr/lib/wine/wine"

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
        # A condition that only reads a file would otherwise keep a core busy, slowing the
        # very programs it waits for.
        time.sleep(0.03)


def wine32_missing():
    """Why 32-bit programs cannot run here, or None when they can. The test command
    gives its own reason when it could not set them up."""
    if os.environ.get("COSMARA_NO_WINE32"):
        return os.environ["COSMARA_NO_WINE32"]
    try:
        if subprocess.run([WINE32, "--version"], capture_output=True, timeout=60).returncode == 0:
            return None
    except (OSError, subprocess.TimeoutExpired):
        pass
    return "32-bit Wine cannot run on this machine (no qemu-i386 entry in binfmt_misc, or it is off)"


def pytest_configure(config):
    config.addinivalue_line("markers", "wine32: runs a 32-bit program (scripts/test.sh runs these apart)")


def pytest_collection_modifyitems(items):
    """Tests marked wine32 are skipped, with the reason, where 32-bit programs cannot run.
    scripts/test.sh runs them on their own, in a session whose prefix has the 32-bit side."""
    reason = None
    for item in items:
        if item.get_closest_marker("wine32"):
            reason = reason or wine32_missing() or ""
            if reason:
                item.add_marker(pytest.mark.skip(reason=reason))


class WineSession:
    """A virtual display with a Wine prefix, its wineserver and services, as
    scripts/wine-session.sh starts it: geometry, RandR monitors (name, xrandr geometry)
    and registry values (key, name, type, data) the prefix is made with. `env` is the
    environment that programs of the session run in."""

    def __init__(self, prefix, geometry=None, monitors=(), registry=(), fresh=False):
        args = ["--prefix", str(prefix)] + (["--geometry", geometry] if geometry else [])
        args += ["--fresh"] if fresh else []
        for name, where in monitors:
            args += ["--monitor", name, where]
        for value in registry:
            args += ["--reg", *map(str, value)]
        result = subprocess.run(["bash", str(WINE_SESSION), "start", *args], stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, timeout=600)
        if result.returncode != 0:
            raise RuntimeError(f"the Wine session did not start: {result.stderr.strip()}")
        self.env = dict(os.environ)
        self.env.update(line.split("=", 1) for line in result.stdout.splitlines() if "=" in line)

    def stop(self):
        subprocess.run(["bash", str(WINE_SESSION), "stop"], env=self.env, stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=120)


class Driver:
    """The project's own Win32 program that reads windows, pixels and system state, in
    the session whose environment is `env` (default: this process's)."""

    def __init__(self, env=None):
        self.env = env

    def run(self, *args, timeout=TIMEOUT, check=True):
        # Files, not pipes: a Wine process may start Wine's own services, which inherit its
        # handles and would keep a pipe open, and reading it to the end, for a long time.
        # Regular files also let the launcher see whether Wine started the program at all.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            code = subprocess.run([str(WINE_RUN), str(DRIVER), *map(str, args)], stdin=subprocess.DEVNULL,
                                  stdout=out, stderr=err, env=self.env, timeout=timeout + 10).returncode
            out.seek(0)
            err.seek(0)
            result = subprocess.CompletedProcess(args, code, out.read().decode(), err.read().decode())
        if check and result.returncode != 0:
            raise AssertionError(f"driver {' '.join(map(str, args))} failed ({result.returncode}): "
                                 f"{result.stdout.strip()} {result.stderr.strip()}")
        return result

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


def xdotool(*args, env=None):
    subprocess.run(["xdotool", *map(str, args)], check=True, env=env, timeout=TIMEOUT)


class Process:
    """A Wine program started through the launcher in its own process group, so that
    nothing outlives a test."""

    def __init__(self, program, args, cwd, log, env=None):
        self.log = log
        with open(log, "wb") as out:
            self.popen = subprocess.Popen([str(WINE_RUN), str(program), *map(str, args)], cwd=cwd,
                                          stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                          env=env, start_new_session=True)

    def wine_pid(self):
        """The Wine process that runs the program: the launcher's child."""
        def child():
            for stat in Path("/proc").glob("[0-9]*/stat"):
                try:
                    fields = stat.read_text().rsplit(")", 1)[1].split()
                except OSError:
                    continue
                if int(fields[1]) == self.popen.pid:
                    return int(stat.parent.name)
            return None
        return wait_until(child, "the launcher started no Wine process")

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
def wine_session():
    """The Wine session the tests run in: the one of the script that runs pytest, or else
    one of pytest's own (prefix build/wine/e2e, kept between runs), ended afterwards."""
    if os.environ.get("COSMARA_SESSION"):
        yield
        return
    session = WineSession(ROOT / "build/wine/e2e")
    saved = dict(os.environ)
    os.environ.update(session.env)
    yield
    session.stop()
    os.environ.clear()
    os.environ.update(saved)


@pytest.fixture(scope="session")
def driver(wine_session):
    if not DRIVER.exists():
        pytest.exit(f"{DRIVER} is missing: build the win64 preset", 2)
    return Driver()


@pytest.fixture
def launch(driver, tmp_path):
    """Starts a program under Wine in the test's own directory, which holds the settings
    file; everything started is killed afterwards and the system flag reset."""
    started = []

    def start(program, *args, settings=None, cwd=None, env=None):
        # Another current directory may be given (a mount, say); the log stays here.
        folder = cwd or tmp_path
        if settings is not None:
            (folder / "Cosmara.ini").write_bytes(settings)
        log = tmp_path / f"{Path(program).stem}-{len(started)}.log"
        process = Process(program, args, cwd=folder, log=log, env=env)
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

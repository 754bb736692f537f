"""Runs the real Cosmara.scr under Wine on a virtual display and drives it as a person
would: xdotool for keys and the mouse, the driver program for what a person sees.

scripts/e2e.sh and scripts/test.sh run pytest inside a Wine session of their own (display,
prefix, wineserver); run by itself, pytest starts one through scripts/wine-session.sh.
WineSession starts further sessions for a test that needs another screen. What the tests
share with the X11 edition's lives in tests/support/testbed.py.
"""
import os
import struct
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from testbed import (DRIVER, ROOT, SCR32, SCR64, TIMEOUT, WINE32, WINE_RUN, WINE_SESSION,  # noqa: E402
                     Driver, WineProcess, WineSession, seconds, wait_until, wine32_missing, xdotool)

# The test files import the test bed's names from here, with this file's own.
__all__ = [
    "DRIVER", "ROOT", "SCR32", "SCR64", "TIMEOUT", "WINE32", "WINE_RUN", "WINE_SESSION", "Driver", "WineProcess",
    "WineSession", "seconds", "wait_until", "wine32_missing", "xdotool",
    "SCREEN", "FORMS", "WS_POPUP", "WS_CAPTION", "WS_THICKFRAME", "WS_MAXIMIZE", "WS_EX_TOPMOST", "WS_EX_TOOLWINDOW",
    "WS_EX_APPWINDOW", "settings_file", "Running", "Saver",
]

SCREEN = (1920, 1080)
FORMS = ("TForm1", "TForm2", "TForm3")

WS_POPUP = 0x80000000
WS_CAPTION = 0x00C00000
WS_THICKFRAME = 0x00040000
WS_MAXIMIZE = 0x01000000
WS_EX_TOPMOST = 0x00000008
WS_EX_TOOLWINDOW = 0x00000080
WS_EX_APPWINDOW = 0x00040000


def settings_file(colored, rotating, count):
    """The six bytes of Cosmara.ini: two flag bytes and a little-endian int32."""
    return struct.pack("<BBi", colored, rotating, count)


def pytest_configure(config):
    config.addinivalue_line("markers", "wine32: runs a 32-bit program (scripts/test.sh runs these apart)")


# Last, so that tests left out with -m "not wine32" never make it ask.
@pytest.hookimpl(trylast=True)
def pytest_collection_modifyitems(items):
    """Tests marked wine32 are skipped, with the reason, where 32-bit programs cannot run.
    scripts/test.sh runs them on their own, in a session whose prefix has the 32-bit side."""
    reason = None
    for item in items:
        if item.get_closest_marker("wine32"):
            reason = reason or wine32_missing() or ""
            if reason:
                item.add_marker(pytest.mark.skip(reason=reason))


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
        process = WineProcess(program, args, cwd=folder, log=log, env=env)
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
    if not driver.gone(FORMS + ("#32770",), timeout=seconds(5)):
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

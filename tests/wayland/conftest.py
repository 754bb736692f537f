"""End-to-end tests of the Wayland edition: the real `cosmara-wayland` on real headless
desktops (compositors.py): sway's own tests in test_wayland.py, and the same checks on
every desktop in test_desktops.py, which ends with a table of desktop by check. The
program under test is build/linux/wayland/cosmara-wayland unless COSMARA_WAYLAND_BIN
names another."""
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parent))
from compositors import Sway  # noqa: E402


@pytest.fixture
def sway():
    missing = Sway.missing()
    if missing:
        pytest.skip("not installed (scripts/setup.sh installs them): " + " ".join(missing))
    compositor = Sway(outputs=1)
    # sway's own clear colour, where no client covers an output.
    compositor.empty = compositor.background()
    yield compositor
    compositor.stop()


@pytest.fixture
def savers():
    started = []

    def start(desktop, args, env=None):
        started.append(desktop.saver(args, env))
        return started[-1]

    yield start
    for saver in started:
        saver.kill()


# The table of desktop by check that the run ends with: a test of test_desktops.py
# names its check by its own name or its parameter.
CHECKS = {"test_covered": "covered", "test_window": "window",
          "test_the_eleventh_motion_ends_it_the_tenth_does_not": "motion",
          "test_the_first_picture_is_black": "black 1st", "test_idle": "idle",
          "test_idle_held_back_by_an_inhibitor": "inhibitor"}
COLUMNS = ["covered", "window", "black 1st", "key", "button", "motion", "touch", "SIGTERM", "SIGINT", "idle",
           "inhibitor"]
TABLE = {}


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    params = getattr(item, "callspec", None) and item.callspec.params
    if not params or "desktop" not in params or item.module.__name__ != "test_desktops":
        return
    name = item.originalname
    check = CHECKS.get(name) or params.get("check") or (params.get("stop") and params["stop"].name)
    if not check:
        return
    if report.skipped:
        result = "n/a"
    elif report.failed:
        result = "FAIL"
    elif report.when == "call":
        result = "pass"
    else:
        return
    row = TABLE.setdefault(params["desktop"], {})
    if row.get(check) != "FAIL":
        row[check] = result


def pytest_terminal_summary(terminalreporter):
    if not TABLE:
        return
    write = terminalreporter.write_line
    write("")
    write("cosmara-wayland, desktop by check (n/a: the desktop lets no test do it here):")
    write(f"{'':12}" + "".join(f"{c:>10}" for c in COLUMNS))
    for desktop, row in TABLE.items():
        write(f"{desktop:12}" + "".join(f"{row.get(c, '-'):>10}" for c in COLUMNS))

"""End-to-end tests of the Wayland edition: the real `cosmara-wayland` on a real headless
sway (sway_support.py). The program under test is build/linux/wayland/cosmara-wayland
unless COSMARA_WAYLAND_BIN names another."""
import shutil
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parent))
from sway_support import Saver, Sway  # noqa: E402


@pytest.fixture
def sway():
    missing = [tool for tool in ("sway", "swaymsg", "grim", "wtype", "setpriv") if not shutil.which(tool)]
    if missing:
        pytest.skip("not installed (scripts/setup.sh installs them): " + " ".join(missing))
    compositor = Sway()
    yield compositor
    compositor.stop()


@pytest.fixture
def savers():
    started = []

    def start(args, env):
        started.append(Saver(args, env))
        return started[-1]

    yield start
    for saver in started:
        saver.kill()

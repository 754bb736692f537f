"""End-to-end tests of the Linux edition: the real `cosmara` on virtual X servers of
their own, driven through Xlib (ctypes), xdotool and xwd, and the real XScreenSaver
daemon running it as an ordinary user.

The program under test is build/linux/linux/cosmara (the optimised build users
install) unless COSMARA_LINUX_BIN names another, e.g. the sanitized one.
"""
import os
import shutil
import sys
import tempfile
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from hack_support import ROOT, Hack, XClient, XServer  # noqa: E402

# Folders of our own in the system's temporary folder; the session leaves none.
OWN_TEMPORARY = ("cosmara-", "pytest-of-")


def _own_temporary():
    """Ours, and the runs in pytest's folders of its users."""
    top = Path(tempfile.gettempdir())
    found = set()
    for name in os.listdir(top):
        if name.startswith(OWN_TEMPORARY):
            found.add(name)
            if name.startswith("pytest-of-") and (top / name).is_dir():
                found.update(f"{name}/{run}" for run in os.listdir(top / name))
    return found


def pytest_configure(config):
    # pytest's own folders for tmp_path go under build/, not into the system's
    # temporary folder, where pytest keeps the last three runs' for good.
    if not config.option.basetemp:
        config.option.basetemp = str(ROOT / "build/pytest-linux")


def pytest_sessionfinish(session):
    basetemp = session.config.option.basetemp
    if basetemp and Path(basetemp).resolve().is_relative_to(ROOT / "build"):
        shutil.rmtree(basetemp, ignore_errors=True)


@pytest.fixture(scope="session", autouse=True)
def leaves_no_temporary_folder():
    before = _own_temporary()
    yield
    left = sorted(_own_temporary() - before)
    assert not left, f"left behind in {tempfile.gettempdir()}: {left}"


@pytest.fixture
def xserver():
    server = XServer()
    yield server
    server.stop()


@pytest.fixture
def make_xserver():
    servers = []

    def make(screen="640x480x24", extra=()):
        servers.append(XServer(screen, extra))
        return servers[-1]

    yield make
    for server in servers:
        server.stop()


@pytest.fixture
def xclient(xserver):
    client = XClient(xserver)
    yield client
    client.close()


@pytest.fixture
def hacks():
    started = []

    def start(args, env, cwd=None):
        started.append(Hack(args, env, cwd))
        return started[-1]

    yield start
    for hack in started:
        hack.kill()

"""End-to-end tests of the X11 edition: the real `cosmara` on virtual X servers of
their own, driven through Xlib (ctypes), xdotool and xwd, and the real XScreenSaver
daemon running it as an ordinary user.

The program under test is build/linux/x11/cosmara (the optimised build users
install) unless COSMARA_LINUX_BIN names another, e.g. the sanitized one.
"""
import os
import shutil
import sys
import tempfile
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from hack_support import Hack, XClient, XServer  # noqa: E402
from testbed import keep_tmp_paths_in_build, remove_tmp_paths  # noqa: E402

# Every folder the tests make in the temporary folder goes into one folder of the
# session's own inside it, so that what others on the machine make there meanwhile is
# not mistaken for theirs; the session must leave it empty.
_SYSTEM_TEMPORARY = tempfile.gettempdir()
_SESSION_TEMPORARY = tempfile.mkdtemp(prefix="cosmara-linux-tests-")
# The daemon's user reaches its home in there.
os.chmod(_SESSION_TEMPORARY, 0o755)
tempfile.tempdir = _SESSION_TEMPORARY


def pytest_configure(config):
    keep_tmp_paths_in_build(config, "pytest-x11")


def pytest_sessionfinish(session):
    remove_tmp_paths(session)
    shutil.rmtree(_SESSION_TEMPORARY, ignore_errors=True)


@pytest.fixture(scope="session", autouse=True)
def leaves_no_temporary_folder():
    yield
    left = sorted(os.listdir(_SESSION_TEMPORARY))
    assert not left, f"left behind in the temporary folder ({_SYSTEM_TEMPORARY}): {left}"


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

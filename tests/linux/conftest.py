"""End-to-end tests of the Linux edition: the real `cosmara` on virtual X servers of
their own, driven through Xlib (ctypes), xdotool and xwd, and the real XScreenSaver
daemon running it as an ordinary user.

The program under test is build/linux/linux/cosmara (the optimised build users
install) unless COSMARA_LINUX_BIN names another, e.g. the sanitized one.
"""
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from hack_support import Hack, XClient, XServer  # noqa: E402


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

"""The hack in its real host: XScreenSaver's own daemon, run as an ordinary user on a
virtual display, with only `cosmara --root` in its programs list."""
import ctypes
import os
import pwd
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

import pytest

from hack_support import BIN, TIMEOUT, Process, Shot, XServer, require_binary, wait_until

USER = "cosmara-e2e"
PR_SET_CHILD_SUBREAPER = 36


def ensure_user():
    try:
        pwd.getpwnam(USER)
    except KeyError:
        subprocess.run(["useradd", "-m", USER], check=True)
    return pwd.getpwnam(USER)


class Daemon:
    def __init__(self, server, home, user):
        self.server, self.home, self.user = server, home, user
        # The hack is found on the PATH, as an installed one would be.
        path = f"{home / 'bin'}:{os.environ.get('PATH', '/usr/bin:/bin')}"
        self.process = Process(
            ["runuser", "-u", USER, "--", "env", f"DISPLAY={server.name}", f"HOME={home}",
             f"PATH={path}", "xscreensaver", "-no-splash", "-verbose"],
            cwd=None, log=home / "xscreensaver.log")
        wait_until(lambda: self.command("-time").returncode == 0, "the daemon did not start")

    def command(self, *args):
        return subprocess.run(["runuser", "-u", USER, "--", "env", f"DISPLAY={self.server.name}",
                               f"HOME={self.home}", "xscreensaver-command", *args],
                              capture_output=True, text=True, timeout=TIMEOUT)

    def text(self):
        return self.process.output()

    def stop(self):
        if self.process.running():
            self.command("-exit")
            if self.process.wait(timeout=10) is None:
                self.process.kill()


def hack_pids(path):
    """Live processes running the program at `path`."""
    pids = []
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                running = os.readlink(entry / "exe") == str(path)
                alive = (entry / "stat").read_text().rsplit(")", 1)[1].split()[0] != "Z"
            except OSError:
                continue
            if running and alive:
                pids.append(int(entry.name))
    return pids


def wait_for_exit(pid):
    """The exit status of a hack that the daemon's helper left behind: this process
    is their subreaper, so they become its children when their parent goes."""
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        try:
            done, status = os.waitpid(pid, os.WNOHANG)
        except ChildProcessError:
            # Not ours (yet): the helper that forked it may still be its parent.
            if not Path(f"/proc/{pid}").exists():
                return None
            time.sleep(0.05)
            continue
        if done == pid:
            return status
        time.sleep(0.05)
    raise AssertionError(f"hack {pid} did not end")


def settle_in(home, user):
    """The daemon's settings in the user's `home`: the one hack `cosmara --root`, found on
    the PATH as a user adds it; and this process made the reaper of whatever the daemon
    leaves behind. Returns the C library, to undo the reaping."""
    (home / ".xscreensaver").write_text(
        "mode: one\nselected: 0\nlock: False\nsplash: False\nfade: False\nunfade: False\n"
        "programs: cosmara --root \\n\\\n\n")
    for path in (home, home / ".xscreensaver"):
        os.chown(path, user.pw_uid, user.pw_gid)
    libc = ctypes.CDLL(None, use_errno=True)
    assert libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0
    return libc


@pytest.fixture
def daemon_setup():
    if os.geteuid() != 0:
        pytest.skip("needs root to make the ordinary user the daemon runs as")
    require_binary()
    user = ensure_user()
    home = Path(tempfile.mkdtemp(prefix="cosmara-daemon-"))
    os.chmod(home, 0o755)
    (home / "bin").mkdir()
    hack = home / "bin/cosmara"
    shutil.copy(BIN, hack)
    os.chmod(home / "bin", 0o755)
    os.chmod(hack, 0o755)
    libc = settle_in(home, user)
    server = XServer("800x600x24")
    daemon = Daemon(server, home, user)
    yield daemon, hack
    daemon.stop()
    server.stop()
    libc.prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0)
    shutil.rmtree(home, ignore_errors=True)


def blanked_with_moving_stars(server):
    first = wait_until(lambda: (lambda s: s if len(s.lit()) > 200 else None)(Shot(server)),
                       "the blanked screen shows no stars")
    time.sleep(0.3)
    second = Shot(server)
    assert second.differs_from(first) > 200, "the stars do not move"
    return second


def test_the_daemon_runs_it_stops_it_with_sigterm_and_runs_it_again(daemon_setup):
    daemon, hack = daemon_setup
    statuses = []
    pids = []
    for activation in range(2):
        assert daemon.command("-activate").returncode == 0
        pid = wait_until(lambda: hack_pids(hack), f"activation {activation} started no hack")[0]
        pids.append(pid)
        # Read too early, right after the exec, the environment can still look empty.
        wait_until(lambda: b"XSCREENSAVER_WINDOW=" in Path(f"/proc/{pid}/environ").read_bytes(),
                   "the daemon named no window for the hack")
        blanked_with_moving_stars(daemon.server)
        if activation == 0 and os.environ.get("COSMARA_LINUX_DAEMON_SHOT"):
            time.sleep(3)  # the stars spread over the screen
            subprocess.run(["convert", "xwd:-", os.environ["COSMARA_LINUX_DAEMON_SHOT"]],
                           input=subprocess.run(["xwd", "-root", "-silent", "-display",
                                                 daemon.server.name], capture_output=True).stdout)
        assert daemon.command("-deactivate").returncode == 0
        statuses.append(wait_for_exit(pid))
        wait_until(lambda: not hack_pids(hack), "the hack outlived the deactivation")

    assert pids[0] != pids[1]
    log = daemon.text()
    assert log.count('forked "cosmara --root"') == 2, log
    assert log.count("killing pid") >= 2, log
    # The hack's own output would land in the daemon's log: it printed nothing.
    assert "cosmara:" not in log, log
    # SIGTERM ended it with exit code 0 each time.
    for status in statuses:
        assert status is not None, "the exit status did not reach the test"
        assert os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0, status

"""The shipped user unit as systemd reads it: every setting understood (a value systemd
does not know is only a warning, so the check is that it says nothing), the program
restarted after a failure and not after a stop, within a limit."""
import grp
import os
import pwd
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

import pytest

from compositors import AS_NOBODY, ROOT, TIMEOUT, in_private_mounts, program, wait_for

UNIT = ROOT / "wayland" / "cosmara-wayland.service"


def test_the_user_unit_is_sound_and_restarts_the_saver_after_a_failure(tmp_path):
    if not Path("/usr/bin/systemd-analyze").exists():
        pytest.skip("systemd-analyze is not installed")
    text = UNIT.read_text()
    service = dict(line.split("=", 1) for line in text.splitlines() if "=" in line and not line.startswith("#"))
    assert service["Restart"] == "on-failure"
    assert int(service["RestartSec"]) >= 1
    assert 1 <= int(service["StartLimitBurst"]) <= 5 and int(service["StartLimitIntervalSec"]) >= 30
    # The program as built stands for the installed one, which verify runs a check on.
    unit = tmp_path / "cosmara-wayland.service"
    unit.write_text(text.replace("/usr/bin/cosmara-wayland", str(program())))
    with tempfile.TemporaryDirectory() as runtime:
        os.chmod(runtime, 0o700)
        done = subprocess.run(["systemd-analyze", "--user", "--man=no", "verify", str(unit)],
                              env=dict(os.environ, XDG_RUNTIME_DIR=runtime), capture_output=True, text=True,
                              timeout=TIMEOUT)
    assert (done.returncode, done.stdout, done.stderr) == (0, "", "")


class UserManager:
    """systemd's user manager of the desktop's user, as a session starts it. PID 1 here
    is not systemd: it runs in a mount namespace of its own with an empty
    /run/systemd/system, in cgroup folders that user owns."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.groups = [Path(f"/sys/fs/cgroup/{tree}/cosmara-test-{os.getpid()}") for tree in ("unified", "systemd")]
        for group in self.groups:
            group.mkdir()
            os.chown(group, pwd.getpwnam("nobody").pw_uid, grp.getgrnam("nogroup").gr_gid)
            for name in ("cgroup.procs", "cgroup.subtree_control", "tasks"):
                if (group / name).exists():
                    os.chown(group / name, pwd.getpwnam("nobody").pw_uid, -1)
        home = desktop.home
        self.env = dict(desktop.env, HOME=str(home), XDG_RUNTIME_DIR=str(home))
        joins = "; ".join(f"echo $$ > {g}/cgroup.procs" for g in self.groups)
        self.process = subprocess.Popen(
            in_private_mounts(f"mount -t tmpfs tmpfs /run/systemd && mkdir /run/systemd/system && {joins} && exec "
                              + " ".join(AS_NOBODY) + " /usr/lib/systemd/systemd --user"),
            env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wait_for(lambda: (home / "systemd" / "private").exists()):
            self.stop()
            raise RuntimeError("the user manager did not start")

    def systemctl(self, *args):
        return subprocess.run(AS_NOBODY + ["systemctl", "--user"] + list(args), env=self.env, capture_output=True,
                              text=True, timeout=TIMEOUT)

    def show(self, unit):
        out = self.systemctl("show", "-p", "MainPID,ActiveState,Result,NRestarts", unit).stdout
        return dict(line.split("=", 1) for line in out.splitlines() if "=" in line)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=TIMEOUT)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        for group in self.groups:
            for procs in group.rglob("cgroup.procs"):
                for pid in procs.read_text().split():
                    try:
                        os.kill(int(pid), signal.SIGKILL)
                    except ProcessLookupError:
                        pass
            wait_for(lambda: not any(p.read_text().split() for p in group.rglob("cgroup.procs")))
            for folder in sorted((p for p in group.rglob("*") if p.is_dir()), key=lambda p: -len(p.parts)):
                folder.rmdir()
            group.rmdir()


@pytest.fixture
def manager(sway):
    if not Path("/usr/lib/systemd/systemd").exists() or not shutil.which("unshare"):
        pytest.skip("systemd's user manager is not installed")
    started = UserManager(sway)
    yield started
    started.stop()


def test_the_user_manager_restarts_a_failed_saver_within_a_limit_and_not_a_stopped_one(sway, manager, tmp_path):
    """Under a real user manager, on a real sway: a saver killed is started again, one
    stopped by SIGTERM (its clean end) is not, and one that cannot start at all is
    tried a few times, then left failed."""
    name = "cosmara-wayland.service"
    unit = sway.home / name
    # The manager runs as the desktop's user, who may not reach the checkout.
    unit.write_text(UNIT.read_text().replace("/usr/bin/cosmara-wayland", str(sway.readable(program()))))
    os.chmod(unit, 0o644)
    assert manager.systemctl("link", str(unit)).returncode == 0
    assert manager.systemctl("set-environment", "WAYLAND_DISPLAY=" + sway.env["WAYLAND_DISPLAY"]).returncode == 0
    assert manager.systemctl("start", name).returncode == 0
    first = wait_for(lambda: manager.show(name)["ActiveState"] == "active" and manager.show(name)["MainPID"])
    assert first and first != "0", manager.show(name)

    os.kill(int(first), signal.SIGKILL)
    again = wait_for(lambda: (s := manager.show(name))["ActiveState"] == "active" and s["MainPID"] not in ("0", first)
                     and s["MainPID"], timeout=3 * TIMEOUT)
    assert again, manager.show(name)
    assert manager.show(name)["NRestarts"] == "1"

    os.kill(int(again), signal.SIGTERM)
    assert wait_for(lambda: manager.show(name)["ActiveState"] == "inactive"), manager.show(name)
    time.sleep(7)
    state = manager.show(name)
    assert (state["ActiveState"], state["Result"], state["MainPID"]) == ("inactive", "success", "0"), state

    # No compositor at all: exit 1 each time, a few tries, then failed for good.
    assert manager.systemctl("set-environment", "WAYLAND_DISPLAY=wayland-9").returncode == 0
    manager.systemctl("start", name)
    assert wait_for(lambda: manager.show(name)["ActiveState"] == "failed", timeout=4 * TIMEOUT), manager.show(name)
    time.sleep(7)
    state = manager.show(name)
    assert state["ActiveState"] == "failed" and 1 <= int(state["NRestarts"]) <= 3, state

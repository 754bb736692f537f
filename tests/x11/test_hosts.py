"""The hack in the X11 saver hosts other than XScreenSaver, as the package installs it:
MATE's screen saver, which finds it through the package's entry in
applications/screensavers, and xsecurelock, which finds it through the package's link
in /usr/lib/xscreensaver. Each host runs as an ordinary user on a virtual display, with
the package's files unpacked from the .deb that scripts/linux-test.sh builds."""
import ctypes
import os
import pwd
import shlex
import subprocess
import tempfile
import time
from pathlib import Path

import pytest

from hack_support import TIMEOUT, Process, Shot, XServer, wait_until

USER = "cosmara-hosts"
# Only to end xsecurelock as its user does: by typing the password.
PASSWORD = "stars-1234"
PR_SET_CHILD_SUBREAPER = 36
HACK = "usr/libexec/xscreensaver/cosmara"
MATE_ENTRY = "usr/share/applications/screensavers/cosmara.desktop"
LINK = "usr/lib/xscreensaver/cosmara"


def user_processes(uid, name=None):
    """Live processes of the user `uid` (named `name`, if given), as pid: argv."""
    found = {}
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            status = (entry / "status").read_text()
            argv = (entry / "cmdline").read_bytes().split(b"\0")[:-1]
        except OSError:
            continue
        fields = dict(line.split(":\t", 1) for line in status.splitlines() if ":\t" in line)
        if int(fields["Uid"].split()[0]) != uid or fields["State"].startswith("Z"):
            continue
        if name is None or fields["Name"] == name:
            found[int(entry.name)] = [a.decode() for a in argv]
    return found


def stars_drawn(server, window="root"):
    """Stars in `window` that move from one picture to the next."""
    first = wait_until(lambda: (lambda s: s if len(s.lit()) > 200 else None)(Shot(server, window)),
                       "no stars drawn")
    time.sleep(0.3)
    assert Shot(server, window).differs_from(first) > 200, "the stars do not move"


class Host:
    """The ordinary user's side: a home, a session bus (which starts dconf for the
    settings), a virtual display, and the package unpacked where the user reads it.
    This process reaps whatever the bus's services leave behind, and ends it."""

    def __init__(self, deb):
        try:
            pwd.getpwnam(USER)
        except KeyError:
            subprocess.run(["useradd", "-m", USER], check=True)
        self.user = pwd.getpwnam(USER)
        subprocess.run(["chpasswd"], input=f"{USER}:{PASSWORD}", text=True, check=True)
        self.libc = ctypes.CDLL(None, use_errno=True)
        assert self.libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0
        self.folder = Path(tempfile.mkdtemp(prefix="cosmara-hosts-"))
        self.server = self.bus = None
        try:
            os.chmod(self.folder, 0o755)
            self.root = self.folder / "root"
            subprocess.run(["dpkg-deb", "-x", deb, str(self.root)], check=True, timeout=TIMEOUT)
            self.home = self.folder / "home"
            self.home.mkdir()
            os.chown(self.home, self.user.pw_uid, self.user.pw_gid)
            self.server = XServer("800x600x24")
            self.bus_address = f"unix:path={self.home}/bus"
            self.bus = Process(self.as_user("dbus-daemon", "--session", "--nofork",
                                            f"--address={self.bus_address}"),
                               cwd=None, log=self.folder / "bus.log")
            wait_until(lambda: Path(self.home, "bus").exists(), "the session bus did not start")
        except BaseException:
            self.stop()
            raise

    def environment(self):
        # The package's data folder first, as an installed package's would be; no
        # accessibility bus, which the hosts' toolkits would otherwise start and leave.
        return [f"HOME={self.home}", f"DISPLAY={self.server.name}",
                f"DBUS_SESSION_BUS_ADDRESS={self.bus_address}", "NO_AT_BRIDGE=1",
                f"XDG_DATA_DIRS={self.root}/usr/share:/usr/local/share:/usr/share"]

    def as_user(self, *command, env=()):
        return ["runuser", "-u", USER, "--", "env", *self.environment(), *env, *command]

    def run(self, *command):
        return subprocess.run(self.as_user(*command), capture_output=True, text=True, timeout=TIMEOUT)

    def hacks(self):
        return user_processes(self.user.pw_uid, "cosmara")

    def is_the_packages_hack(self, pid):
        running, packaged = os.stat(f"/proc/{pid}/exe"), os.stat(self.root / HACK)
        return (running.st_dev, running.st_ino) == (packaged.st_dev, packaged.st_ino)

    def stop(self):
        if self.bus:
            self.bus.kill()
        # What the bus started (dconf) was left to this process: ended and reaped.
        for pid in user_processes(self.user.pw_uid):
            try:
                ours = f"PPid:\t{os.getpid()}\n" in Path(f"/proc/{pid}/status").read_text()
            except OSError:
                continue
            if ours:
                os.kill(pid, 9)
                os.waitpid(pid, 0)
        if self.server:
            self.server.stop()
        self.libc.prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0)
        subprocess.run(["rm", "-rf", str(self.folder)], check=True)


@pytest.fixture
def host():
    if os.geteuid() != 0:
        pytest.skip("needs root to make the ordinary user the hosts run as")
    deb = os.environ.get("COSMARA_LINUX_DEB")
    if not deb:
        pytest.skip("no .deb given (scripts/linux-test.sh builds one and names it)")
    made = Host(deb)
    yield made
    made.stop()


def test_mate_screensaver_runs_the_hack_from_the_packages_entry_in_its_window_and_stops_it(host):
    entry = (host.root / MATE_ENTRY).read_text()
    assert f"Exec=/{HACK} --root\n" in entry
    for name, value in (("mode", "'single'"), ("themes", "['screensavers-cosmara']"),
                        ("lock-enabled", "false"), ("idle-activation-enabled", "false")):
        done = host.run("gsettings", "set", "org.mate.screensaver", name, value)
        assert done.returncode == 0, done.stderr
    # The package's hacks folder at the path its entry names, in the screen saver's
    # mount namespace only: this machine's own hacks stay as they are. Every mount is
    # made private first; where / is no mount point (a chroot) that step cannot be
    # taken, and unshare's own --propagation private would refuse to start at all.
    folder = f"/{HACK.rsplit('/', 1)[0]}"
    start = (f"mount --make-rprivate / 2>/dev/null; "
             f"mount --bind {shlex.quote(str(host.root))}{folder} {folder} && exec \"$@\"")
    saver = Process(["unshare", "-m", "--propagation", "unchanged", "sh", "-c", start, "sh",
                     *host.as_user("mate-screensaver", "--no-daemon")],
                    cwd=None, log=host.folder / "mate-screensaver.log")
    try:
        wait_until(lambda: host.run("mate-screensaver-command", "--query").returncode == 0,
                   "mate-screensaver did not come up")
        for activation in range(2):
            assert host.run("mate-screensaver-command", "--activate").returncode == 0
            hacks = wait_until(host.hacks, f"activation {activation} started no hack")
            [(pid, argv)] = hacks.items()
            assert argv == [f"/{HACK}", "--root"]
            assert host.is_the_packages_hack(pid)
            window = wait_until(
                lambda: next((v.split(b"=", 1)[1] for v in Path(f"/proc/{pid}/environ").read_bytes().split(b"\0")
                              if v.startswith(b"XSCREENSAVER_WINDOW=")), None),
                "the screen saver named no window for the hack")
            stars_drawn(host.server, int(window, 16))
            assert host.run("mate-screensaver-command", "--deactivate").returncode == 0
            wait_until(lambda: not host.hacks(), "the hack outlived the deactivation")
        assert "Could not find information for theme" not in saver.output(), saver.output()
    finally:
        host.run("mate-screensaver-command", "--exit")
        if saver.wait(timeout=10) is None:
            saver.kill()


def test_xsecurelock_runs_the_hack_through_the_packages_link_and_ends_it_at_unlock(host):
    assert os.readlink(host.root / LINK) == "../../libexec/xscreensaver/cosmara"
    # xsecurelock's own variable for its hacks folder, pointed at the package's
    # /usr/lib/xscreensaver; with no ~/.xscreensaver it runs what that folder holds.
    folder = host.root / LINK.rsplit("/", 1)[0]
    locker = Process(host.as_user("xsecurelock", env=[f"XSECURELOCK_XSCREENSAVER_PATH={folder}",
                                                      "XSECURELOCK_SAVER=saver_xscreensaver"]),
                     cwd=None, log=host.folder / "xsecurelock.log")
    try:
        hacks = wait_until(host.hacks, "xsecurelock started no hack")
        [(pid, argv)] = hacks.items()
        assert argv == [f"{folder}/cosmara", "-root"]
        assert host.is_the_packages_hack(pid)
        stars_drawn(host.server)
        # Unlocked as its user does: a key for the password prompt, the password.
        env = host.server.env()
        for keys in (["key", "space"], ["type", "--delay", "30", PASSWORD], ["key", "Return"]):
            time.sleep(0.5)
            subprocess.run(["xdotool", *keys], env=env, check=True, timeout=TIMEOUT)
        assert locker.wait() == 0, locker.output()
        wait_until(lambda: not host.hacks(), "the hack outlived the unlock")
    finally:
        locker.kill()

"""End-to-end tests of the settings window: the real `cosmara-settings` on the real
headless desktops that the Wayland edition's tests start (tests/wayland/compositors.py,
imported, not copied), driven through the accessibility bus (atspi_driver.py) and
checked in the saved file and in the preview's pixels. The program under test is
build/linux/desktop/cosmara-settings unless COSMARA_SETTINGS_BIN names another."""
import grp
import json
import os
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import pytest

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "wayland"))
from compositors import (AS_NOBODY, ROOT, TIMEOUT, Compositor, GnomeShell, Phoc, Shot, Sway, binary, end_group,  # noqa: E402,F401
                         in_private_mounts, wait_for)

APPLICATION = "cosmara-settings"
PHONE = (360, 720)


def settings_program(desktop):
    """The window's program as the desktop's user can run it: a copy in the desktop's
    runtime folder, with the translations it finds beside itself in a build tree."""
    built = Path(binary("COSMARA_SETTINGS_BIN", "build/linux/desktop/cosmara-settings"))
    locale = desktop.runtime / "locale"
    if (built.parent / "locale").is_dir() and not locale.exists():
        shutil.copytree(built.parent / "locale", locale)
        for folder, _, files in os.walk(locale):
            os.chmod(folder, 0o755)
            for name in files:
                os.chmod(Path(folder, name), 0o644)
    return desktop.readable(built)


class PhonePhoc(Phoc):
    """Phosh's compositor with one output of a phone's size."""

    def start(self):
        config = self.runtime / "phoc.ini"
        config.write_text("[core]\nxwayland=false\n\n[output:HEADLESS-1]\nmode=%dx%d\nx=0\ny=0\n" % PHONE)
        os.chmod(config, 0o644)
        self.launch(["phoc", "-C", str(config)], self.wlroots_env(outputs=1))
        self.env = self.client_env(self.wait_for_display())
        self.helper([self.motion_tool()[0], "pointer", 100000])
        time.sleep(0.5)

    def outputs(self):
        from compositors import Output
        return [Output("HEADLESS-1", 0, 0, *PHONE)]


class PhoneSway(Sway):
    def __init__(self):
        super().__init__(outputs=1)

    def start(self):
        super().start()
        self.output("HEADLESS-1", PHONE[0], PHONE[1], 0, 0)


DESKTOPS = {"sway": PhoneSway, "gnome-shell": GnomeShell, "phoc": PhonePhoc}


def session_bus(desktop):
    """A session bus for the desktop's clients where the desktop has none of its own:
    the accessibility bus is found through it."""
    if "DBUS_SESSION_BUS_ADDRESS" in desktop.env:
        return None
    started = subprocess.run(desktop.client(["dbus-daemon", "--session", "--fork", "--print-address=1",
                                             "--print-pid=1"]), env=desktop.env, capture_output=True, text=True,
                             check=True, timeout=TIMEOUT)
    address, pid = started.stdout.split()
    desktop.env["DBUS_SESSION_BUS_ADDRESS"] = address
    return int(pid)


@pytest.fixture(scope="module", params=list(DESKTOPS))
def desktop(request):
    kind = DESKTOPS[request.param]
    missing = kind.missing() + [p for p in ("dbus-daemon", "grim") if kind is not GnomeShell and not shutil.which(p)]
    if missing:
        pytest.skip("not installed (scripts/setup.sh installs them): " + " ".join(missing))
    compositor = kind()
    compositor.kind = request.param
    bus = None
    try:
        bus = session_bus(compositor)
        if kind is GnomeShell:
            compositor.bus("gnome-overview", "false")
        yield compositor
    finally:
        if bus:
            os.kill(bus, signal.SIGTERM)
        compositor.stop()


def saver_folder(desktop):
    """Where the window finds cosmara-wayland for "Try it": a copy of the one built here
    that the desktop's user can run, wherever the checkout is."""
    return desktop.readable(ROOT / "build/linux/wayland/cosmara-wayland").parent


class Window:
    """One cosmara-settings run on a desktop with a config folder of its own, and the
    accessibility driver that reaches it."""

    def __init__(self, desktop, config, extra_env=None):
        self.desktop = desktop
        self.config = config
        self.file = config / "cosmara" / "settings"
        env = dict(desktop.env, XDG_CONFIG_HOME=str(config), GSK_RENDERER="cairo",
                   PATH=f"{saver_folder(desktop)}:{os.environ['PATH']}", **(extra_env or {}))
        self.env = env
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen(desktop.client([settings_program(desktop)]), env=env, stdin=subprocess.DEVNULL,
                                        stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
        self.driver = subprocess.Popen(desktop.client(["/usr/bin/python3", desktop.readable(HERE / "atspi_driver.py"),
                                                       APPLICATION]),
                                       env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                       start_new_session=True)
        try:
            ready = self.driver.stdout.readline()
            assert ready, "the driver found no window: " + self.output()
            # The window is on the screen once its controls are.
            self.find("slider", "*")
            time.sleep(0.3)
        except BaseException:
            # A window that never came up is no test's to close: left running, it would
            # outlive its desktop (GTK then spins on the lost connection).
            self.close()
            raise

    def ask(self, **request):
        self.driver.stdin.write(json.dumps(request) + "\n")
        self.driver.stdin.flush()
        return json.loads(self.driver.stdout.readline())

    def find(self, role, name, **more):
        answer = self.ask(do="find", role=role, name=name, **more)
        assert "error" not in answer, answer["error"] + "\n" + self.output()
        return answer

    def missing(self, role, name):
        return "error" in self.ask(do="find", role=role, name=name, timeout=0.5)

    def act(self, role, name, action):
        answer = self.ask(do="act", role=role, name=name, action=action)
        assert "error" not in answer, answer["error"]
        return answer

    def value(self, role, name, set=None):
        answer = self.ask(do="value", role=role, name=name, **({} if set is None else {"set": set}))
        assert "error" not in answer, answer["error"]
        return answer["value"]

    def saved(self):
        return self.file.read_text() if self.file.exists() else None

    def shot(self):
        output = self.desktop.outputs()[0]
        return self.desktop.shot(output)

    def output(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    def close(self):
        for process in (self.driver, self.process):
            end_group(process)


@pytest.fixture
def config(desktop):
    """An empty config folder of the desktop's user, for one test."""
    folder = Path(tempfile.mkdtemp(prefix="cosmara-config-"))
    os.chmod(folder, 0o755)
    give_to_nobody(folder)
    yield folder
    shutil.rmtree(folder, ignore_errors=True)


def give_to_nobody(path):
    os.chown(path, pwd.getpwnam("nobody").pw_uid, grp.getgrnam("nogroup").gr_gid)


def write_settings(config, text):
    """A settings file that the window may replace, as a user's own is."""
    folder = config / "cosmara"
    folder.mkdir(exist_ok=True)
    give_to_nobody(folder)
    (folder / "settings").write_text(text)
    give_to_nobody(folder / "settings")


@pytest.fixture
def window(desktop, config):
    opened = []

    def open_window(extra_env=None):
        opened.append(Window(desktop, config, extra_env))
        return opened[-1]

    yield open_window
    for w in opened:
        w.close()


class UserManager:
    """systemd's user manager for the desktop's user, with the shipped unit in the
    user's own unit folder (its program the one built here), as TESTING.md describes:
    PID 1 here is not systemd, so it runs in a mount namespace of its own with an empty
    /run/systemd/system, in cgroups its user owns."""
    CGROUPS = ("unified", "systemd")

    def __init__(self, desktop, config):
        self.desktop = desktop
        self.runtime = desktop.home
        self.cgroup = f"cosmara-settings-test-{os.getpid()}"
        for hierarchy in self.CGROUPS:
            folder = Path("/sys/fs/cgroup") / hierarchy / self.cgroup
            folder.mkdir()
            for path in [folder] + list(folder.iterdir()):
                give_to_nobody(path)
        # The user's own unit folder under the manager's home (the runtime folder).
        units = self.runtime / ".config" / "systemd" / "user"
        units.mkdir(parents=True, exist_ok=True)
        for path in (self.runtime / ".config", self.runtime / ".config" / "systemd", units):
            give_to_nobody(path)
        self.units = units
        shipped = (ROOT / "wayland" / "cosmara-wayland.service").read_text()
        (units / "cosmara-wayland.service").write_text(
            shipped.replace("/usr/bin/cosmara-wayland", str(saver_folder(desktop) / "cosmara-wayland")))
        give_to_nobody(units / "cosmara-wayland.service")
        moves = "; ".join(f"echo $$ > /sys/fs/cgroup/{h}/{self.cgroup}/cgroup.procs" for h in self.CGROUPS)
        inner = (f"mount -t tmpfs tmpfs /run/systemd && mkdir /run/systemd/system && {moves} && "
                 f"exec {' '.join(AS_NOBODY)} env XDG_RUNTIME_DIR={self.runtime} HOME={self.runtime} "
                 f"/usr/lib/systemd/systemd --user")
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen(in_private_mounts(inner),
                                        stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT,
                                        start_new_session=True)
        self.address = f"unix:path={self.runtime}/bus"
        if not wait_for(lambda: self.systemctl("show-environment").returncode == 0):
            self.stop()
            raise RuntimeError("the user manager did not start")
        # The unit runs only in a Wayland session: the manager learns the display.
        self.systemctl("set-environment", f"WAYLAND_DISPLAY={desktop.env['WAYLAND_DISPLAY']}",
                       f"XDG_CONFIG_HOME={config}")

    def systemctl(self, *args):
        env = dict(self.desktop.env, DBUS_SESSION_BUS_ADDRESS=self.address, XDG_RUNTIME_DIR=str(self.runtime))
        return subprocess.run(self.desktop.client(["systemctl", "--user"] + list(args)), env=env,
                              capture_output=True, text=True, timeout=TIMEOUT)

    def stop(self):
        end_group(self.process)
        for hierarchy in self.CGROUPS:
            top = Path("/sys/fs/cgroup") / hierarchy / self.cgroup
            for folder in sorted((p for p in top.rglob("*") if p.is_dir()), key=lambda p: -len(p.parts)):
                folder.rmdir()
            if top.exists():
                top.rmdir()
        shutil.rmtree(self.units, ignore_errors=True)


@pytest.fixture
def user_manager(desktop, config):
    if not Path("/usr/lib/systemd/systemd").exists() or not shutil.which("unshare"):
        pytest.skip("systemd or unshare is not installed")
    manager = UserManager(desktop, config)
    yield manager
    manager.stop()


class X11Session:
    """An X11 session for the window: Xvfb (tests/support's), a session bus, and a
    runtime folder of the desktop's user; the face of compositors.py that Window uses."""
    kind = "x11"

    def __init__(self):
        sys.path.insert(0, str(ROOT / "tests" / "support"))
        from testbed import Display
        self.display = Display(screen="1024x768x24")
        self.home = Path(tempfile.mkdtemp(prefix="cosmara-x11-"))
        give_to_nobody(self.home)
        os.chmod(self.home, 0o700)
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("WAYLAND_DISPLAY", "SWAYSOCK", "DBUS_SESSION_BUS_ADDRESS")}
        self.env.update(DISPLAY=self.display.name, XDG_RUNTIME_DIR=str(self.home), HOME=str(self.home),
                        GDK_BACKEND="x11")
        self.runtime = self.home
        self.bus = session_bus(self)

    def client(self, command):
        return AS_NOBODY + [str(c) for c in command]

    readable = Compositor.readable

    def outputs(self):
        from compositors import Output
        # With no window manager the window sits at the top left, on a black root.
        return [Output("window", 0, 0, 480, 720)]

    def shot(self, output):
        picture = subprocess.run(["import", "-display", self.display.name, "-window", "root", "-depth", "8", "ppm:-"],
                                 capture_output=True, check=True, timeout=TIMEOUT).stdout
        return Shot(picture).crop(output.x, output.y, output.width, output.height)

    def stop(self):
        if self.bus:
            os.kill(self.bus, signal.SIGTERM)
        self.display.stop()
        shutil.rmtree(self.home, ignore_errors=True)


@pytest.fixture
def x11():
    if not shutil.which("Xvfb") or not shutil.which("import"):
        pytest.skip("Xvfb or ImageMagick is not installed (scripts/setup.sh installs them)")
    session = X11Session()
    yield session
    session.stop()

"""Real headless Wayland desktops for the Wayland edition's tests, one class each behind
one face: start and stop, the outputs, a screenshot of one output, the input a test can
give, and how the desktop tells a client about idle.

Every compositor runs as the user nobody with a runtime folder of its own (mode 0700),
and so do the clients under test (the desktops' buses take no other user, and KWin
offers its fake input only to a client whose program it can read). The flags, users,
buses and calls below were each measured on Debian 12 with these desktops headless.
"""
import grp
import json
import os
import pwd
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
HERE = Path(__file__).resolve().parent
# Every wait of these tests scales with one multiplier, as the other stages' do.
SCALE = float(os.environ.get("COSMARA_TIMEOUT_SCALE", "1"))
TIMEOUT = 10 * SCALE
AS_NOBODY = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]


def binary(variable, default):
    path = Path(os.environ.get(variable) or ROOT / default)
    if not path.exists():
        raise RuntimeError(f"{path} is not built (set {variable})")
    return path


def program():
    return binary("COSMARA_WAYLAND_BIN", "build/linux/wayland/cosmara-wayland")


def input_tool():
    return binary("COSMARA_TEST_INPUT", "build/native/tests/wayland/cosmara_test_input")


def wait_for(condition, timeout=TIMEOUT, step=0.05):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return condition()


class Shot:
    """One output's picture: rows of RGB bytes, read from a PPM."""

    def __init__(self, data):
        assert data[:2] == b"P6", data[:20]
        fields, at = [], 2
        while len(fields) < 3:
            while data[at:at + 1].isspace():
                at += 1
            start = at
            while not data[at:at + 1].isspace():
                at += 1
            fields.append(int(data[start:at]))
        self.width, self.height, _ = fields
        self.pixels = bytes(data[at + 1:at + 1 + self.width * self.height * 3])

    def crop(self, x, y, width, height):
        rows = b"".join(self.pixels[((y + row) * self.width + x) * 3:((y + row) * self.width + x + width) * 3]
                        for row in range(height))
        return Shot(b"P6\n%d %d\n255\n" % (width, height) + rows)

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def count(self, colour):
        """How many pixels have exactly this colour."""
        wanted = bytes(colour)
        return sum(1 for i in range(0, len(self.pixels), 3) if self.pixels[i:i + 3] == wanted)

    def lit(self):
        """The positions of pixels that are not black."""
        found = []
        p, w = self.pixels, self.width
        for i in range(0, len(p), 3):
            if p[i] or p[i + 1] or p[i + 2]:
                found.append(((i // 3) % w, (i // 3) // w))
        return found


class Output:
    def __init__(self, name, x, y, width, height):
        self.name, self.x, self.y, self.width, self.height = name, x, y, width, height

    def __repr__(self):
        return f"{self.name} {self.width}x{self.height}+{self.x}+{self.y}"


class Saver:
    """cosmara-wayland run as the desktop's user, in a process group of its own, its
    output in files."""

    def __init__(self, desktop, args, env=None):
        self.out = tempfile.TemporaryFile()
        self.err = tempfile.TemporaryFile()
        self.process = subprocess.Popen(desktop.client([str(program())] + list(args)), env=env or desktop.env,
                                        stdin=subprocess.DEVNULL, stdout=self.out, stderr=self.err,
                                        start_new_session=True)

    def running(self):
        return self.process.poll() is None

    def end(self, timeout=TIMEOUT):
        """Exit code, standard output and standard error once it has ended (None: still running)."""
        try:
            code = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None, "", ""
        return code, self.output()[0], self.output()[1]

    def output(self):
        self.out.seek(0)
        self.err.seek(0)
        return self.out.read().decode(errors="replace"), self.err.read().decode(errors="replace")

    def kill(self):
        if self.running():
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()


class Motions:
    """A test's pointer that lives across several moves."""

    def __init__(self, desktop, command):
        self.process = subprocess.Popen(desktop.client(command), env=desktop.env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.move(send=False)

    def move(self, send=True):
        if send:
            self.process.stdin.write("move\n")
        else:
            # The device exists once the first empty round is answered.
            self.process.stdin.write("wait\n")
        self.process.stdin.flush()
        assert self.process.stdout.readline().strip() == "done"

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=TIMEOUT)


def in_private_mounts(script):
    """The command line that runs the shell `script` in a mount namespace of its own,
    every mount made private first, so that nothing it mounts reaches this machine.
    unshare's own --propagation private refuses to start where / is no mount point (a
    chroot); there mount's step is skipped and the mounts keep the propagation they have."""
    return ["unshare", "-m", "--propagation", "unchanged", "sh", "-c",
            "mount --make-rprivate / 2>/dev/null; " + script]

def end_group(process):
    """Ends a process started in a group of its own, with everything it started: SIGTERM,
    and SIGKILL when it has not gone within the waiting limit."""
    if process.poll() is None:
        os.killpg(process.pid, signal.SIGTERM)
        try:
            process.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()


class Compositor:
    """A desktop of its own: subclasses say how it starts, what it shows and what it hears."""
    name = ""
    programs = ()
    # What this desktop offers the saver: the layer shell or full-screen windows, and
    # how it tells idle (None: it does not).
    layer_shell = False
    idle = None
    # The input a test can give here: of "key", "button", "motion", "touch".
    inputs = frozenset()
    # Whether one output can be switched off (dpms) by a test, and whether a test's
    # window can hold an idle inhibitor here.
    power = False
    inhibits = False

    def __init__(self):
        self.runtime = Path(tempfile.mkdtemp(prefix=f"cosmara-{self.name}-"))
        os.chmod(self.runtime.parent / self.runtime.name, 0o755)
        self.home = self.runtime / "run"
        self.home.mkdir()
        nobody = pwd.getpwnam("nobody")
        os.chown(self.home, nobody.pw_uid, grp.getgrnam("nogroup").gr_gid)
        os.chmod(self.home, 0o700)
        self.log = open(self.runtime / "log", "wb")
        self.helpers = []
        self.process = None
        self.env = None
        try:
            self.start()
        except BaseException:
            self.stop()
            raise

    @classmethod
    def missing(cls):
        return [p for p in cls.programs + ("setpriv",) if not shutil.which(p)]

    def base_env(self, **more):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "DBUS_SESSION_BUS_ADDRESS")}
        env.update(XDG_RUNTIME_DIR=str(self.home), HOME=str(self.home), **more)
        return env

    def launch(self, command, env):
        self.process = subprocess.Popen(AS_NOBODY + command, env=env, stdin=subprocess.DEVNULL, stdout=self.log,
                                        stderr=subprocess.STDOUT, start_new_session=True, cwd=self.runtime)

    def wait_for_display(self, pattern="wayland-*[0-9]"):
        display = wait_for(lambda: next(self.home.glob(pattern), None), timeout=3 * TIMEOUT)
        if not display or self.process.poll() is not None:
            raise RuntimeError(f"{self.name} did not start: " + self.log_text()[-2000:])
        return display.name

    def client_env(self, display, **more):
        env = self.base_env(WAYLAND_DISPLAY=display, **more)
        return env

    def log_text(self):
        self.log.flush()
        return (self.runtime / "log").read_text(errors="replace")

    def client(self, command):
        """A client's command line, run as the desktop's user."""
        return AS_NOBODY + [str(c) for c in command]

    def readable(self, path):
        """A copy of one of the checkout's files in the runtime folder: the desktop's user
        may not be allowed to read the checkout (a clone in root's home). setpriv still
        starts a program from there, as it holds root's rights until it does; but Python
        must open a script as that user, and KWin must read a client's program to offer
        it fake input."""
        copy = self.runtime / Path(path).name
        if not copy.exists():
            shutil.copy(path, copy)
            os.chmod(copy, 0o755)
        return copy

    def desktop_bus(self, *args):
        """desktop_bus.py's command line."""
        return ["/usr/bin/python3", self.readable(HERE / "desktop_bus.py")] + list(args)

    def input_tool(self):
        return self.readable(input_tool())

    def run(self, command, timeout=TIMEOUT, **kwargs):
        return subprocess.run(self.client(command), env=self.env, capture_output=True, timeout=timeout, **kwargs)

    def helper(self, command):
        """A client that lives as long as the desktop."""
        self.helpers.append(subprocess.Popen(self.client(command), env=self.env, stdin=subprocess.DEVNULL,
                                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                             start_new_session=True))

    def saver(self, args, env=None):
        return Saver(self, args, env)

    def outputs(self):
        raise NotImplementedError

    def shot(self, output):
        raise NotImplementedError

    def give(self, what, count=1):
        """A key, a button, `count` motions or a touch; only what `inputs` names."""
        raise NotImplementedError

    def hold_idle_inhibitor(self, seconds):
        """A small window of a test's own holding an idle inhibitor for `seconds`;
        returns once it is shown."""
        holder = subprocess.Popen(self.client([self.input_tool(), "inhibit", seconds]), env=self.env,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  text=True)
        assert holder.stdout.readline().strip() == "inhibiting"
        return holder

    def motions(self):
        """One pointer that moves a step for each call of the result's move()."""
        return Motions(self, self.motion_tool())

    def stop(self):
        for process in self.helpers + ([self.process] if self.process else []):
            end_group(process)
        self.log.close()
        shutil.rmtree(self.runtime, ignore_errors=True)


class Wlroots(Compositor):
    """What sway, phoc and cage share: wlroots' headless backend with its software
    renderer, screenshots with grim, input through a virtual pointer and keyboard."""
    inputs = frozenset({"key", "button", "motion"})
    idle = "org_kde_kwin_idle"

    def wlroots_env(self, outputs=1):
        return self.base_env(WLR_BACKENDS="headless", WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1",
                             WLR_HEADLESS_OUTPUTS=str(outputs))

    def shot(self, output):
        name = getattr(output, "name", output)
        return Shot(self.run(["grim", "-t", "ppm", "-o", name, "-"], check=True).stdout)

    def give(self, what, count=1):
        if what == "key":
            # The seat has a keyboard only while wtype's virtual one lives: a pause
            # before typing lets clients ask for theirs first.
            self.run(["wtype", "-s", str(int(1000 * SCALE)), "a"], check=True)
        elif what == "button":
            self.run([self.input_tool(), "click"], check=True, timeout=3 * TIMEOUT)
        elif what == "motion":
            self.run([self.input_tool(), "move", count], check=True, timeout=3 * TIMEOUT)
        else:
            raise ValueError(what)

    def motion_tool(self):
        return [self.input_tool(), "session"]


class Sway(Wlroots):
    name = "sway"
    programs = ("sway", "swaymsg", "grim", "wtype")
    layer_shell = True
    power = True
    inhibits = True

    def __init__(self, outputs=2):
        # One output (HEADLESS-1) for the tests that set up their own.
        self.outputs_at_start = outputs
        super().__init__()

    def start(self):
        config = self.runtime / "config"
        config.write_text("xwayland disable\n")
        os.chmod(config, 0o644)
        self.launch(["sway", "-c", str(config)], self.wlroots_env())
        socket = wait_for(lambda: next(self.home.glob("sway-ipc.*.sock"), None))
        display = self.wait_for_display()
        self.env = self.client_env(display, SWAYSOCK=str(socket))
        if self.outputs_at_start == 2:
            self.output("HEADLESS-1", 640, 480, 0, 0)
            self.add_output(800, 600, 640, 0)

    def background(self):
        """The colour sway clears an output to where no client covers it, as grim
        reads it (a shot of the first output before any client)."""
        shot = self.shot("HEADLESS-1")
        return shot.at(0, 0)

    def msg(self, *args, type_=None):
        command = ["swaymsg"] + (["-t", type_] if type_ else []) + [str(a) for a in args]
        return self.run(command, check=True, text=True).stdout

    def outputs(self):
        return [Output(o["name"], o["rect"]["x"], o["rect"]["y"], o["current_mode"]["width"],
                       o["current_mode"]["height"])
                for o in json.loads(self.msg("-r", type_="get_outputs")) if o["active"]]

    def output(self, name, width, height, x, y):
        self.msg("output", name, "mode", f"{width}x{height}", "position", x, y)

    def add_output(self, width, height, x, y):
        known = {o["name"] for o in json.loads(self.msg("-r", type_="get_outputs"))}
        self.msg("create_output")
        name = wait_for(lambda: next((o["name"] for o in json.loads(self.msg("-r", type_="get_outputs"))
                                      if o["name"] not in known), None))
        self.output(name, width, height, x, y)
        return name

    def tree(self):
        return json.loads(self.msg("-r", type_="get_tree"))


class Phoc(Wlroots):
    """Phosh's compositor: two outputs of different sizes from its configuration. It
    has no seat until an input device exists, so a virtual pointer lives as long as
    it does."""
    name = "phoc"
    programs = ("phoc", "grim", "wtype")
    layer_shell = True

    def start(self):
        config = self.runtime / "phoc.ini"
        config.write_text("[core]\nxwayland=false\n\n[output:HEADLESS-1]\nmode=1024x768\nx=0\ny=0\n\n"
                          "[output:HEADLESS-2]\nmode=800x600\nx=1024\ny=0\n")
        os.chmod(config, 0o644)
        self.launch(["phoc", "-C", str(config)], self.wlroots_env(outputs=2))
        self.env = self.client_env(self.wait_for_display())
        self.helper([self.input_tool(), "pointer", 100000])
        time.sleep(0.5)

    def outputs(self):
        return [Output("HEADLESS-1", 0, 0, 1024, 768), Output("HEADLESS-2", 1024, 0, 800, 600)]


class Cage(Wlroots):
    """cage's extended layout over two outputs; it gives a full-screen window the whole
    layout. It lets no test give input."""
    name = "cage"
    programs = ("cage", "grim")
    inputs = frozenset()

    def start(self):
        self.launch(["cage", "-m", "extend", "--", "sleep", "100000"], self.wlroots_env(outputs=2))
        self.env = self.client_env(self.wait_for_display())

    def outputs(self):
        return [Output("HEADLESS-1", 0, 0, 1280, 720), Output("HEADLESS-2", 1280, 0, 1280, 720)]


class KWin(Compositor):
    """KDE Plasma's compositor on its virtual backend: two outputs of one size (it makes
    no other), screenshots and input over its own interfaces."""
    name = "kwin"
    programs = ("kwin_wayland", "dbus-run-session")
    layer_shell = True
    idle = "ext_idle_notifier_v1"
    inhibits = True
    inputs = frozenset({"key", "button", "motion", "touch"})

    def start(self):
        # The packaged program carries a file capability this kind of machine refuses;
        # a plain copy runs.
        kwin = self.runtime / "kwin_wayland"
        shutil.copy(shutil.which("kwin_wayland"), kwin)
        bus = self.home / "bus"
        self.launch(["dbus-run-session", "--", "sh", "-c",
                     f'echo "$DBUS_SESSION_BUS_ADDRESS" > {bus}; exec {kwin} --virtual --width 1024 --height 768 '
                     "--output-count 2 --socket wayland-1 --no-lockscreen --no-global-shortcuts --no-kactivities"],
                    self.base_env(KWIN_SCREENSHOT_NO_PERMISSION_CHECKS="1", KWIN_WAYLAND_NO_PERMISSION_CHECKS="1"))
        display = self.wait_for_display()
        address = wait_for(lambda: bus.exists() and bus.read_text().strip())
        self.env = self.client_env(display, DBUS_SESSION_BUS_ADDRESS=address)
        # Screenshots can be asked for once KWin is on its bus.
        screenshots = self.desktop_bus("has", "org.kde.KWin", "/org/kde/KWin/ScreenShot2")
        if not wait_for(lambda: self.run(screenshots).returncode == 0):
            raise RuntimeError("KWin's screenshots are not there: " + self.log_text()[-2000:])

    def outputs(self):
        return [Output("Virtual-0", 0, 0, 1024, 768), Output("Virtual-1", 1024, 0, 1024, 768)]

    def shot(self, output):
        return Shot(self.run(self.desktop_bus("kwin-shot", output.name), check=True).stdout)

    def give(self, what, count=1):
        command = {"key": ["key"], "button": ["click"], "motion": ["move", count], "touch": ["touch"]}[what]
        self.run([self.input_tool()] + command, check=True, timeout=3 * TIMEOUT)

    def motion_tool(self):
        return [self.input_tool(), "session"]


class GnomeShell(Compositor):
    """GNOME Shell with two virtual monitors of different sizes. It wants a system bus
    too: the outer session bus serves as one. It starts in the Overview, with a banner
    that stays while nobody has touched anything: a test's Escape lets it go some
    seconds later."""
    name = "gnome-shell"
    programs = ("gnome-shell", "dbus-run-session")
    idle = "org.gnome.Mutter.IdleMonitor"
    inputs = frozenset({"key", "button", "motion"})

    def start(self):
        bus = self.home / "bus"
        inner = (f'echo "$DBUS_SESSION_BUS_ADDRESS" > {bus}; exec gnome-shell --headless --wayland --no-x11 '
                 "--virtual-monitor 1024x768 --virtual-monitor 800x600 --wayland-display wayland-1 --sm-disable")
        self.launch(["dbus-run-session", "--", "sh", "-c",
                     'export DBUS_SYSTEM_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS"; '
                     f"exec dbus-run-session -- sh -c '{inner}'"], self.base_env())
        display = self.wait_for_display()
        address = wait_for(lambda: bus.exists() and bus.read_text().strip())
        self.env = self.client_env(display, DBUS_SESSION_BUS_ADDRESS=address)
        if not wait_for(lambda: "GNOME Shell started" in self.log_text(), timeout=6 * TIMEOUT):
            raise RuntimeError("gnome-shell did not start: " + self.log_text()[-2000:])
        # A key lets the banner the shell starts with go; then the Overview is
        # opened again, as a user may leave it, for the saver to find.
        self.bus("gnome-input", "escape")
        time.sleep(6)
        self.bus("gnome-overview", "true")

    def bus(self, *args):
        return self.run(self.desktop_bus(*args), check=True, timeout=3 * TIMEOUT).stdout

    def outputs(self):
        return [Output("Virtual-1", 0, 0, 1024, 768), Output("Virtual-2", 1024, 0, 800, 600)]

    def shot(self, output):
        return Shot(self.bus("gnome-shot")).crop(output.x, output.y, output.width, output.height)

    def give(self, what, count=1):
        self.bus("gnome-input", {"key": "key", "button": "click", "motion": "move"}[what], str(count))

    def motion_tool(self):
        return self.desktop_bus("gnome-input", "session")


class Weston(Compositor):
    """weston 10 headless: one output, no seat, no idle protocol; screenshots with its
    own tool, which --debug allows."""
    name = "weston"
    programs = ("weston", "weston-screenshooter")

    def start(self):
        self.launch(["weston", "--backend=headless-backend.so", "--use-pixman", "--width=1024", "--height=768",
                     "--socket=wayland-1", "--idle-time=0", "--debug"], self.base_env())
        self.env = self.client_env(self.wait_for_display())
        time.sleep(0.5)

    def outputs(self):
        return [Output("headless", 0, 0, 1024, 768)]

    def shot(self, output):
        from PIL import Image
        with tempfile.TemporaryDirectory() as folder:
            os.chmod(folder, 0o777)
            subprocess.run(self.client(["weston-screenshooter"]), env=self.env, cwd=folder, check=True,
                           capture_output=True, timeout=TIMEOUT)
            picture = Image.open(next(Path(folder).glob("*.png")))
            # weston's screenshot holds its output's fourth byte as opacity: a pixel
            # written with opacity 0 is black in it, whatever colour it had.
            rgb = picture.convert("RGB").tobytes()
        return Shot(b"P6\n%d %d\n255\n" % picture.size + rgb).crop(output.x, output.y, output.width,
                                                                      output.height)


COMPOSITORS = {c.name: c for c in (Sway, KWin, GnomeShell, Phoc, Cage, Weston)}

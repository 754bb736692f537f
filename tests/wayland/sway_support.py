"""A real headless sway for the Wayland edition's tests, and what the tests do with it.

sway refuses to run as root: it runs as the user nobody, with a runtime folder of its
own (mode 0700) and a configuration without Xwayland; the tests' clients (root) reach
it through that folder. Outputs are made with swaymsg, screenshots taken with grim,
keys typed with wtype, and the pointer moved by cosmara_test_input.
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
# Every wait of these tests scales with one multiplier, as the other stages' do.
SCALE = float(os.environ.get("COSMARA_TIMEOUT_SCALE", "1"))
TIMEOUT = 10 * SCALE


def binary(variable, default):
    path = Path(os.environ.get(variable) or ROOT / default)
    if not path.exists():
        raise RuntimeError(f"{path} is not built (set {variable})")
    return path


def program():
    return binary("COSMARA_WAYLAND_BIN", "build/linux/wayland/cosmara-wayland")


def pointer_tool():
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
    """One output's picture, read from grim's PPM."""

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
        self.pixels = data[at + 1:]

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


class Sway:
    def __init__(self):
        self.runtime = Path(tempfile.mkdtemp(prefix="cosmara-sway-"))
        nobody = pwd.getpwnam("nobody")
        os.chown(self.runtime, nobody.pw_uid, grp.getgrnam("nogroup").gr_gid)
        os.chmod(self.runtime, 0o700)
        config = self.runtime / "config"
        config.write_text("xwayland disable\n")
        os.chmod(config, 0o644)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK")}
        env.update(WLR_BACKENDS="headless", WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1",
                   XDG_RUNTIME_DIR=str(self.runtime), HOME=str(self.runtime))
        self.log = open(self.runtime.parent / f"{self.runtime.name}.log", "wb")
        self.process = subprocess.Popen(
            ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "sway", "-c", str(config)],
            env=env, stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
        socket = wait_for(lambda: next(self.runtime.glob("sway-ipc.*.sock"), None))
        display = wait_for(lambda: next(self.runtime.glob("wayland-*[0-9]"), None))
        if not socket or not display or self.process.poll() is not None:
            self.stop()
            raise RuntimeError("sway did not start: " + Path(self.log.name).read_text(errors="replace")[-2000:])
        self.env = dict(os.environ, XDG_RUNTIME_DIR=str(self.runtime), WAYLAND_DISPLAY=display.name,
                        SWAYSOCK=str(socket))
        self.env.pop("DISPLAY", None)

    def msg(self, *args, type_=None):
        command = ["swaymsg"] + (["-t", type_] if type_ else []) + [str(a) for a in args]
        return subprocess.run(command, env=self.env, capture_output=True, text=True, timeout=TIMEOUT, check=True).stdout

    def outputs(self):
        return json.loads(self.msg("-r", type_="get_outputs"))

    def output(self, name, width, height, x, y):
        self.msg("output", name, "mode", f"{width}x{height}", "position", x, y)

    def add_output(self, width, height, x, y):
        known = {o["name"] for o in self.outputs()}
        self.msg("create_output")
        name = wait_for(lambda: next((o["name"] for o in self.outputs() if o["name"] not in known), None))
        self.output(name, width, height, x, y)
        return name

    def tree(self):
        return json.loads(self.msg("-r", type_="get_tree"))

    def shot(self, name):
        data = subprocess.run(["grim", "-t", "ppm", "-o", name, "-"], env=self.env, capture_output=True,
                              timeout=TIMEOUT, check=True).stdout
        return Shot(data)

    def key(self, text="a"):
        # The seat has a keyboard only while wtype's virtual one lives: a pause
        # before typing lets clients ask for theirs first.
        pause = str(int(1000 * SCALE))
        subprocess.run(["wtype", "-s", pause, text], env=self.env, capture_output=True, timeout=TIMEOUT, check=True)

    def pointer(self, *args):
        subprocess.run([pointer_tool()] + [str(a) for a in args], env=self.env, capture_output=True,
                       timeout=TIMEOUT * 3, check=True)

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(timeout=TIMEOUT)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        self.log.close()
        shutil.rmtree(self.runtime, ignore_errors=True)
        Path(self.log.name).unlink(missing_ok=True)


class Saver:
    """cosmara-wayland in a process group of its own, its output in files."""

    def __init__(self, args, env):
        self.out = tempfile.TemporaryFile()
        self.err = tempfile.TemporaryFile()
        self.process = subprocess.Popen([str(program())] + list(args), env=env, stdin=subprocess.DEVNULL,
                                        stdout=self.out, stderr=self.err, start_new_session=True)

    def running(self):
        return self.process.poll() is None

    def end(self, timeout=TIMEOUT):
        """Exit code, standard output and standard error once it has ended (None: still running)."""
        try:
            code = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None, "", ""
        self.out.seek(0)
        self.err.seek(0)
        return code, self.out.read().decode(errors="replace"), self.err.read().decode(errors="replace")

    def kill(self):
        if self.running():
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()

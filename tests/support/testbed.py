"""What the end-to-end tests of both editions share: a virtual display from the scripts'
own starter (scripts/display-env.sh), waiting for a condition, the programs under test
with their output in files, and for the Windows edition the Wine session, the driver
program and whether 32-bit programs can run here.

The conftest.py of tests/e2e, tests/x11 and tests/deb put this folder on the import path. The
programs' paths can be overridden with COSMARA_SCR64, COSMARA_SCR32 and COSMARA_DRIVER.
Every wait is given in seconds through seconds(), which multiplies it by
COSMARA_TIMEOUT_SCALE (default 1), so a slow machine lengthens all of them at once.
"""
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
DISPLAY_ENV = ROOT / "scripts/display-env.sh"
WINE_ENV = ROOT / "scripts/wine-env.sh"
# Every Windows program starts through the launcher, which owns the choice of Wine's
# loader and the one retry of a start that Wine failed.
WINE_RUN = ROOT / "scripts/wine-run.sh"
WINE_SESSION = ROOT / "scripts/wine-session.sh"
WINE32 = "/usr/lib/wine/wine"

SCR64 = Path(os.environ.get("COSMARA_SCR64", ROOT / "build/win64/app/Cosmara.scr"))
SCR32 = Path(os.environ.get("COSMARA_SCR32", ROOT / "build/win32/app/Cosmara.scr"))
DRIVER = Path(os.environ.get("COSMARA_DRIVER", ROOT / "build/win64/tests/e2e/cosmara_driver.exe"))

TIMEOUT_SCALE = float(os.environ.get("COSMARA_TIMEOUT_SCALE") or 1)
assert TIMEOUT_SCALE > 0, "COSMARA_TIMEOUT_SCALE must be a positive number"


def seconds(value):
    """A wait of `value` seconds on an ordinary machine, scaled by COSMARA_TIMEOUT_SCALE."""
    return value * TIMEOUT_SCALE


# Generous, because the machine may be busy building; nothing waits this long when
# the program behaves.
TIMEOUT = seconds(20)


def keep_tmp_paths_in_build(config, name):
    """pytest's own folders for tmp_path go under build/<name>, not into the temporary
    folder, where pytest keeps the last three runs' for good."""
    if not config.option.basetemp:
        config.option.basetemp = str(ROOT / "build" / name)


def remove_tmp_paths(session):
    """Removes pytest's folders for tmp_path when they are under build/."""
    basetemp = session.config.option.basetemp
    if basetemp and Path(basetemp).resolve().is_relative_to(ROOT / "build"):
        shutil.rmtree(basetemp, ignore_errors=True)


def wait_until(condition, what, timeout=TIMEOUT):
    """Polls until condition() gives something true and returns it; fails after the
    timeout with `what` as the reason. Never used to judge speed."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        assert time.monotonic() < deadline, what
        # A condition that only reads a file would otherwise keep a core busy, slowing the
        # very programs it waits for.
        time.sleep(0.03)


class Display:
    """An Xvfb on a free display number, with a screen of the given size and depth and
    further Xvfb options, started by cosmara_start_xvfb. The shell that ran it stays as
    its parent until it ends, so that it is never left to whoever reaps orphans."""

    def __init__(self, screen="640x480x24", extra=()):
        self.shell = subprocess.Popen(
            ["bash", "-c", 'source "$0" && cosmara_start_xvfb "" "$@" && echo "$DISPLAY $COSMARA_XVFB_PID" && wait',
             str(DISPLAY_ENV), screen, *extra], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
        started = self.shell.stdout.readline().split()
        assert started, "Xvfb did not start"
        self.name, self.pid = started[0].decode(), int(started[1])

    def env(self, **more):
        env = dict(os.environ, DISPLAY=self.name)
        env.pop("XSCREENSAVER_WINDOW", None)
        env.update(more)
        return env

    def stop(self):
        if self.shell.poll() is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.shell.wait()
        self.shell.stdout.close()


class Process:
    """A program in a process group of its own, so that nothing it starts outlives a test.
    Its output goes to files, not pipes: a Wine process may start Wine's own services,
    which inherit its handles and would keep a pipe open, and a file can be read while the
    program runs. Standard error goes to the log as well unless `errors` names a file."""

    def __init__(self, command, cwd, log, env=None, errors=None):
        self.log = log
        self.errors_log = errors
        with open(log, "wb") as out, open(errors or os.devnull, "wb") as err:
            self.popen = subprocess.Popen([str(part) for part in command], cwd=cwd, stdin=subprocess.DEVNULL,
                                          stdout=out, stderr=err if errors else subprocess.STDOUT, env=env,
                                          start_new_session=True)
        self.pid = self.popen.pid

    def running(self):
        return self.popen.poll() is None

    def wait(self, timeout=TIMEOUT):
        """The exit code, or None if the program is still running after the timeout."""
        try:
            return self.popen.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def output(self):
        return Path(self.log).read_text(errors="replace")

    def errors(self):
        return Path(self.errors_log).read_text(errors="replace")

    def kill(self):
        if self.running():
            os.killpg(self.popen.pid, signal.SIGKILL)
            self.popen.wait(timeout=TIMEOUT)


class WineProcess(Process):
    """A Windows program started through the launcher."""

    def __init__(self, program, args, cwd, log, env=None):
        super().__init__([WINE_RUN, program, *args], cwd, log, env=env)

    def wine_pid(self):
        """The Wine process that runs the program: the launcher's child."""
        def child():
            for stat in Path("/proc").glob("[0-9]*/stat"):
                try:
                    fields = stat.read_text().rsplit(")", 1)[1].split()
                except OSError:
                    continue
                if int(fields[1]) == self.popen.pid:
                    return int(stat.parent.name)
            return None
        return wait_until(child, "the launcher started no Wine process")


def wine32_missing():
    """Why 32-bit programs cannot run here, or None when they can. The scripts ask
    (cosmara_wine32) and pass the answer on in COSMARA_NO_WINE32, empty when they can;
    without it the same question is asked here once, and its answer passed on too."""
    if "COSMARA_NO_WINE32" not in os.environ:
        answer = subprocess.run(["bash", "-c", 'source "$0" && { cosmara_wine32; printf %s "$COSMARA_NO_WINE32"; }',
                                 str(WINE_ENV)], stdin=subprocess.DEVNULL, capture_output=True, text=True)
        os.environ["COSMARA_NO_WINE32"] = answer.stdout
    return os.environ["COSMARA_NO_WINE32"] or None


class WineSession:
    """A virtual display with a Wine prefix, its wineserver and services, as
    scripts/wine-session.sh starts it: geometry, RandR monitors (name, xrandr geometry)
    and registry values (key, name, type, data) the prefix is made with. `env` is the
    environment that programs of the session run in."""

    def __init__(self, prefix, geometry=None, monitors=(), registry=(), fresh=False):
        args = ["--prefix", str(prefix)] + (["--geometry", geometry] if geometry else [])
        args += ["--fresh"] if fresh else []
        for name, where in monitors:
            args += ["--monitor", name, where]
        for value in registry:
            args += ["--reg", *map(str, value)]
        result = subprocess.run(["bash", str(WINE_SESSION), "start", *args], stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, timeout=seconds(600))
        if result.returncode != 0:
            raise RuntimeError(f"the Wine session did not start: {result.stderr.strip()}")
        self.env = dict(os.environ)
        self.env.update(line.split("=", 1) for line in result.stdout.splitlines() if "=" in line)

    def stop(self):
        subprocess.run(["bash", str(WINE_SESSION), "stop"], env=self.env, stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=seconds(120))


class Driver:
    """The project's own Win32 program that reads windows, pixels and system state, in
    the session whose environment is `env` (default: this process's)."""

    def __init__(self, env=None):
        self.env = env

    def run(self, *args, timeout=TIMEOUT, check=True):
        # Files, not pipes, as for Process; regular files also let the launcher see
        # whether Wine started the program at all.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            code = subprocess.run([str(WINE_RUN), str(DRIVER), *map(str, args)], stdin=subprocess.DEVNULL,
                                  stdout=out, stderr=err, env=self.env, timeout=timeout + 10).returncode
            out.seek(0)
            err.seek(0)
            result = subprocess.CompletedProcess(args, code, out.read().decode(), err.read().decode())
        if check and result.returncode != 0:
            raise AssertionError(f"driver {' '.join(map(str, args))} failed ({result.returncode}): "
                                 f"{result.stdout.strip()} {result.stderr.strip()}")
        return result

    def json(self, *args, **kwargs):
        return json.loads(self.run(*args, **kwargs).stdout)

    def find(self, classes, timeout=TIMEOUT, visible=True):
        """The first top-level window of one of the classes, or None after the timeout."""
        names = ",".join([classes] if isinstance(classes, str) else classes)
        args = ["find", names, int(timeout * 1000)] + (["visible"] if visible else [])
        return json.loads(self.run(*args, timeout=timeout, check=False).stdout or "null")

    def gone(self, classes, timeout=TIMEOUT):
        names = ",".join([classes] if isinstance(classes, str) else classes)
        return self.run("gone", names, int(timeout * 1000), timeout=timeout, check=False).returncode == 0

    def windows(self, pid=None):
        found = self.json("windows")
        return [w for w in found if pid is None or w["pid"] == pid]

    def children(self, hwnd):
        return self.json("children", hwnd)

    def screen(self):
        return self.json("screen")

    def flag(self):
        return int(self.run("flag").stdout)

    def flag_off(self):
        self.run("flag", "off")

    def cursor(self):
        return self.json("cursor")

    def close(self, hwnd):
        self.run("close", hwnd)

    def sync(self, hwnd):
        """Returns once the window's thread is back in its message loop."""
        return self.run("sync", hwnd, check=False).returncode == 0

    def string(self, path, number):
        result = self.run("string", path, number, check=False)
        return json.loads(result.stdout) if result.returncode == 0 else None


def xdotool(*args, env=None):
    subprocess.run(["xdotool", *map(str, args)], check=True, env=env, timeout=TIMEOUT)

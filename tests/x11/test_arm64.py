"""The hack built for arm64, run for real through qemu-aarch64: on a virtual
display, ended by SIGTERM, refusing a bad option; and its .deb installed through
multiarch beside the amd64 XScreenSaver, whose daemon runs it by its own name
(the kernel hands it to qemu-aarch64). Where arm64 programs cannot run here,
the tests are skipped with the reason."""
import os
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

import pytest

from hack_support import ROOT, TIMEOUT, Shot, XServer, wait_until
from test_daemon import PR_SET_CHILD_SUBREAPER, Daemon, blanked_with_moving_stars, ensure_user, settle_in, \
    wait_for_exit

BIN = Path(os.environ.get("COSMARA_LINUX_ARM64_BIN", ROOT / "build/linux-arm64/x11/cosmara"))
QEMU = ["qemu-aarch64", "-L", "/usr/aarch64-linux-gnu"]
INSTALLED = Path("/usr/libexec/xscreensaver/cosmara")
# Emulated, the hack starts and draws several times slower.
SLOW = 3 * TIMEOUT


def cannot_run():
    """Why arm64 programs cannot run here, or None; asked once per run."""
    if shutil.which("qemu-aarch64") is None:
        return "qemu-aarch64 is not installed (package qemu-user)"
    if not BIN.exists():
        return None  # the tests say the build is missing
    try:
        done = subprocess.run([*QEMU, str(BIN), "--help"], capture_output=True, timeout=SLOW)
    except subprocess.TimeoutExpired:
        return "an arm64 program does not answer through qemu-aarch64"
    return None if done.returncode == 0 else "an arm64 program does not start through qemu-aarch64"


@pytest.fixture(scope="module")
def arm64():
    why = cannot_run()
    if why:
        pytest.skip(why)
    assert BIN.exists(), f"{BIN} is missing: cmake --build --preset linux-arm64 --target cosmara"
    with open(BIN, "rb") as program:
        assert program.read(20)[18] == 0xB7, "not an arm64 program"  # e_machine EM_AARCH64


@pytest.mark.parametrize("args, code, first_line", [
    (["--bogus"], 1, 'cosmara: unknown option "--bogus"'),
    (["-stars", "1000001"], 1, "cosmara: Cannot show 1000001 stars: the number must be from 0 to 1000000"),
    (["--delay"], 1, 'cosmara: option "--delay" needs a value'),
    (["-help"], 0, "Usage: cosmara [options]"),
])
def test_the_command_line_is_judged_as_on_amd64(arm64, args, code, first_line, tmp_path):
    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    done = subprocess.run([*QEMU, str(BIN), *args], env=env, cwd=tmp_path, capture_output=True,
                          text=True, timeout=SLOW)
    assert done.returncode == code
    output = done.stderr if code else done.stdout
    assert output.splitlines()[0] == first_line
    assert "Usage: cosmara [options]" in output
    assert list(tmp_path.iterdir()) == []


@pytest.mark.parametrize("args", [["--root"], ["--root", "--no-shm"]], ids=["shm", "no-shm"])
def test_draws_moving_stars_on_xvfb_until_sigterm_ends_it_with_0(arm64, xserver, args, tmp_path):
    hack = subprocess.Popen([*QEMU, str(BIN), *args, "--stars", "300"], env=xserver.env(), cwd=tmp_path,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        first = wait_until(lambda: (lambda s: s if len(s.lit()) > 50 else None)(Shot(xserver)),
                           "no stars appeared", timeout=SLOW)
        time.sleep(0.5)
        assert Shot(xserver).differs_from(first) > 50, "the stars do not move"
        assert hack.poll() is None
        hack.send_signal(signal.SIGTERM)
        out, err = hack.communicate(timeout=SLOW)
    finally:
        if hack.poll() is None:
            hack.kill()
            hack.communicate()
    assert (hack.returncode, out, err) == (0, b"", b"")


def arm64_hack_pids():
    """Live processes running the installed hack. Through binfmt_misc the process is
    qemu-aarch64, with the hack's path as its first argument."""
    pids = []
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                args = (entry / "cmdline").read_bytes().split(b"\0")
                alive = (entry / "stat").read_text().rsplit(")", 1)[1].split()[0] != "Z"
            except OSError:
                continue
            if str(INSTALLED).encode() in args[:2] and alive:
                pids.append(int(entry.name))
    return pids


@pytest.fixture
def installed_arm64_package(arm64):
    if os.environ.get("COSMARA_NO_ARM64_BY_NAME"):
        pytest.skip("arm64 programs do not start by their own name here: "
                    + os.environ["COSMARA_NO_ARM64_BY_NAME"])
    deb = os.environ.get("COSMARA_LINUX_DEB_ARM64")
    if deb is None:
        pytest.skip("no arm64 .deb given (scripts/linux-test.sh builds one and names it)")
    assert deb and Path(deb).exists(), "the arm64 .deb was not built"
    if os.geteuid() != 0:
        pytest.skip("dpkg -i needs root")
    if subprocess.run(["dpkg-query", "-W", "cosmara-xe"], capture_output=True).returncode == 0:
        pytest.skip("cosmara-xe is installed on this machine already; left alone")
    # dpkg refuses a package whose dependencies are missing: the arm64 libraries
    # come through multiarch, and nothing asks for an arm64 XScreenSaver.
    done = subprocess.run(["dpkg", "-i", deb], capture_output=True, text=True, timeout=120)
    try:
        assert done.returncode == 0, done.stdout + done.stderr
        yield
    finally:
        subprocess.run(["dpkg", "-r", "cosmara-xe:arm64"], capture_output=True, timeout=120)
    assert not INSTALLED.exists()


def test_the_installed_arm64_package_runs_in_the_amd64_daemon(installed_arm64_package):
    assert subprocess.run(["dpkg-query", "-W", "-f", "${Architecture}", "cosmara-xe"], capture_output=True,
                          text=True).stdout == "arm64"
    user = ensure_user()
    home = Path(tempfile.mkdtemp(prefix="cosmara-daemon-arm64-"))
    os.chmod(home, 0o755)
    (home / "bin").mkdir(mode=0o755)
    # Found by name where Debian's daemon looks for hacks: the installed package's.
    libc = settle_in(home, user)
    server = XServer("800x600x24")
    daemon = None
    try:
        daemon = Daemon(server, home, user)
        assert daemon.command("-activate").returncode == 0
        pid = wait_until(arm64_hack_pids, "the daemon started no arm64 hack", timeout=SLOW)[0]
        blanked_with_moving_stars(server)
        assert daemon.command("-deactivate").returncode == 0
        status = wait_for_exit(pid)
        wait_until(lambda: not arm64_hack_pids(), "the hack outlived the deactivation")
        log = daemon.text()
        assert 'forked "cosmara --root"' in log, log
        assert "cosmara:" not in log, log
        assert status is not None and os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0, status
    finally:
        if daemon:
            daemon.stop()
        server.stop()
        libc.prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0)
        shutil.rmtree(home, ignore_errors=True)

"""The shipped user unit as systemd reads it: every setting understood (a value systemd
does not know is only a warning, so the check is that it says nothing), the program
restarted after a failure and not after a stop, within a limit."""
import os
import subprocess
import tempfile
from pathlib import Path

import pytest

from compositors import ROOT, TIMEOUT, program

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

"""The test bed itself: one environment variable scales every wait it makes."""
import os
import subprocess
import sys

from conftest import ROOT


def waits_with(scale):
    """The test bed's waits as a fresh interpreter sees them under COSMARA_TIMEOUT_SCALE."""
    env = dict(os.environ)
    env.pop("COSMARA_TIMEOUT_SCALE", None)
    if scale is not None:
        env["COSMARA_TIMEOUT_SCALE"] = scale
    probe = "import testbed; print(testbed.TIMEOUT, testbed.seconds(5), testbed.wait_until.__defaults__[0])"
    out = subprocess.run([sys.executable, "-c", probe], cwd=ROOT / "tests/support", env=env,
                         capture_output=True, text=True, timeout=60, check=True).stdout
    return [float(value) for value in out.split()]


def test_one_multiplier_scales_every_wait():
    assert waits_with(None) == [20, 5, 20]
    assert waits_with("") == [20, 5, 20]
    assert waits_with("3") == [60, 15, 60]
    assert waits_with("0.5") == [10, 2.5, 10]

"""Tests of the Debian package that holds both Linux programs: the .deb that
scripts/linux-test.sh builds and names (COSMARA_LINUX_DEB, COSMARA_LINUX_DEB_ARM64),
and `cmake --install` of the linux preset, which puts the same files in place."""
import shutil
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from testbed import ROOT  # noqa: E402


def pytest_configure(config):
    # pytest's own folders for tmp_path go under build/, not into the temporary folder.
    if not config.option.basetemp:
        config.option.basetemp = str(ROOT / "build/pytest-deb")


def pytest_sessionfinish(session):
    basetemp = session.config.option.basetemp
    if basetemp and Path(basetemp).resolve().is_relative_to(ROOT / "build"):
        shutil.rmtree(basetemp, ignore_errors=True)

"""Tests of the Debian package that holds both Linux programs: the .deb that
scripts/linux-test.sh builds and names (COSMARA_LINUX_DEB, COSMARA_LINUX_DEB_ARM64),
and `cmake --install` of the linux preset, which puts the same files in place."""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from testbed import keep_tmp_paths_in_build, remove_tmp_paths  # noqa: E402


def pytest_configure(config):
    keep_tmp_paths_in_build(config, "pytest-deb")


def pytest_sessionfinish(session):
    remove_tmp_paths(session)

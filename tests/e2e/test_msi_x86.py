"""The x86 Windows Installer package through the 32-bit side: the 32-bit msiexec installs
the 32-bit saver into the system folder of 32-bit programs (syswow64 on 64-bit Windows),
with its entry in the registry's 32-bit view, and removes both again. The package's
other tests run in scripts/msi-test.sh; this one needs 32-bit programs, of which every
start costs about a minute under qemu-i386, so it makes two."""
import os
import re
import subprocess
from pathlib import Path

import pytest

from conftest import ROOT, WINE32, WINE_RUN

UNINSTALL = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"


def version():
    cache = (ROOT / "build/win32/CMakeCache.txt").read_text()
    return re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", cache, re.M).group(1)


def entry_32():
    """The 32-bit view's uninstall entries, as reg lists them (the 64-bit reg is quick)."""
    return subprocess.run([str(WINE_RUN), "reg", "query", UNINSTALL, "/s", "/reg:32"], stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, errors="replace", timeout=60).stdout


@pytest.mark.wine32
def test_the_32_bit_msiexec_installs_and_removes_the_x86_package(wine_session):
    msi = ROOT / f"build/win32/app/Cosmara-XE-{version()}-x86.msi"
    if not msi.exists():
        pytest.skip(f"{msi} is missing: build the win32 preset with wixl installed")
    target = Path(os.environ["WINEPREFIX"]) / "drive_c/windows/syswow64/Cosmara.scr"
    package = "Z:" + str(msi).replace("/", "\\")

    def msiexec(*args):
        return subprocess.run([WINE32, "msiexec", *args, package, "/qn"], stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=600).returncode

    assert msiexec("/i") == 0
    try:
        assert target.read_bytes() == (ROOT / "build/win32/app/Cosmara.scr").read_bytes()
        assert "Cosmara Workshop" in entry_32()
    finally:
        assert msiexec("/x") == 0
    assert not target.exists()
    assert "Cosmara XE" not in entry_32()

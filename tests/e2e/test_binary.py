"""What Windows sees of the two files before it runs them."""
import re
import subprocess

import pytest

from conftest import ROOT, SCR32, SCR64

# Windows' own DLLs, the one list that tests/ui/check_scr.sh reads as well.
SYSTEM_DLLS = {line for line in (ROOT / "tests/windows-dlls.txt").read_text().split("\n")
               if line and not line.startswith("#")}

BUILDS = [
    pytest.param(SCR64, "x86_64-w64-mingw32-objdump", "pei-x86-64", id="win64"),
    pytest.param(SCR32, "i686-w64-mingw32-objdump", "pei-i386", id="win32"),
]


@pytest.mark.parametrize("scr, objdump, file_format", BUILDS)
def test_gui_program_that_imports_only_windows_dlls(scr, objdump, file_format):
    headers = subprocess.run([objdump, "-p", str(scr)], capture_output=True, text=True, check=True,
                             timeout=60).stdout
    assert f"file format {file_format}" in headers
    assert re.search(r"^Subsystem\s+00000002\s+\(Windows GUI\)", headers, re.MULTILINE)
    imports = {name.lower() for name in re.findall(r"DLL Name: (\S+)", headers)}
    assert imports, "no imports found"
    foreign = {name for name in imports if name not in SYSTEM_DLLS and not name.startswith("api-ms-win-")}
    assert not foreign, f"needs DLLs that Windows does not have: {sorted(foreign)}"


@pytest.mark.parametrize("scr", [pytest.param(SCR64, id="win64"), pytest.param(SCR32, id="win32")])
def test_string_one_names_the_saver_in_windows_list(driver, scr):
    assert driver.string(scr, 1) == "Cosmara XE"

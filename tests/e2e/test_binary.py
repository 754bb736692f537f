"""What Windows sees of the two files before it runs them."""
import re
import subprocess
from xml.etree import ElementTree

import pytest

from conftest import ROOT, SCR32, SCR64, seconds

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
                             timeout=seconds(60)).stdout
    assert f"file format {file_format}" in headers
    assert re.search(r"^Subsystem\s+00000002\s+\(Windows GUI\)", headers, re.MULTILINE)
    imports = {name.lower() for name in re.findall(r"DLL Name: (\S+)", headers)}
    assert imports, "no imports found"
    foreign = {name for name in imports if name not in SYSTEM_DLLS and not name.startswith("api-ms-win-")}
    assert not foreign, f"needs DLLs that Windows does not have: {sorted(foreign)}"


@pytest.mark.parametrize("scr", [pytest.param(SCR64, id="win64"), pytest.param(SCR32, id="win32")])
def test_string_one_names_the_saver_in_windows_list(driver, scr):
    assert driver.string(scr, 1) == "Cosmara XE"


# The IDs Windows gives its versions in a manifest's compatibility section.
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}


@pytest.mark.parametrize("scr", [pytest.param(SCR64, id="win64"), pytest.param(SCR32, id="win32")])
def test_manifest_leaves_scaling_to_the_program_and_names_windows_7_to_11(driver, scr):
    """Once a manifest sets the awareness, Windows refuses the request the saver and the
    preview make at run time; without it every mode starts unaware."""
    manifest = ElementTree.fromstring(driver.run("manifest", scr).stdout.encode())
    names = {element.tag.rsplit("}", 1)[-1] for element in manifest.iter()}
    assert not {"dpiAware", "dpiAwareness"} & names, "the manifest sets the awareness"
    supported = {element.get("Id").lower() for element in manifest.iter()
                 if element.tag == "{urn:schemas-microsoft-com:compatibility.v1}supportedOS"}
    assert supported == set(SUPPORTED_OS), sorted(SUPPORTED_OS.get(i, i) for i in supported)
    assert manifest.find("{urn:schemas-microsoft-com:asm.v1}assemblyIdentity").get("name") == "Cosmara.XE"
    assert any(element.get("name") == "Microsoft.Windows.Common-Controls" for element in manifest.iter())

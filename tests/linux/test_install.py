"""What users install: the option file for XScreenSaver's settings program, `cmake
--install` into Debian's places, and the .deb."""
import os
import subprocess
import xml.etree.ElementTree as ElementTree
from pathlib import Path

import pytest

from hack_support import BIN, ROOT, TIMEOUT, require_binary

XML = ROOT / "linux/cosmara.xml"
CONFIG_DIR = "usr/share/xscreensaver/config"
HACK_DIR = "usr/libexec/xscreensaver"


def xml_controls():
    root = ElementTree.parse(XML).getroot()
    return root, list(root)


def test_option_file_has_the_shape_of_xscreensavers_own():
    root, controls = xml_controls()
    assert root.tag == "screensaver"
    assert root.get("name") == "cosmara"
    assert root.get("_label") == "Cosmara XE"
    # Every element kind and attribute used appears in the files XScreenSaver ships.
    shipped = {}
    for model in Path("/", CONFIG_DIR).glob("*.xml"):
        for element in ElementTree.parse(model).getroot().iter():
            shipped.setdefault(element.tag, set()).update(element.attrib)
    if not shipped:
        pytest.skip("XScreenSaver's option files are not installed")
    for element in root.iter():
        assert element.tag in shipped, element.tag
        assert set(element.attrib) <= shipped[element.tag], (element.tag, element.attrib)
    kinds = {(c.tag, c.get("id")) for c in controls}
    assert {("number", "delay"), ("number", "stars"), ("boolean", "color"), ("boolean", "rotate"),
            ("boolean", "showfps")} <= kinds


def settings_program_command_lines():
    """The command lines the settings program can make: each slider at its low, high
    and default value, each box on and off."""
    _, controls = xml_controls()
    base = []
    sliders = []
    boxes = []
    for c in controls:
        if c.tag == "command":
            base += c.get("arg").split()
        elif c.tag == "number":
            sliders.append(c)
        elif c.tag == "boolean":
            boxes.append(c)
    lines = []
    for pick in ("low", "high", "default"):
        line = list(base)
        for s in sliders:
            line += s.get("arg").replace("%", s.get(pick)).split()
        for b in boxes:
            line += (b.get("arg-set") or b.get("arg-unset")).split()
        lines.append(line)
    return lines


@pytest.mark.parametrize("line", settings_program_command_lines(), ids=["low", "high", "default"])
def test_every_command_line_the_settings_program_makes_is_accepted(line, tmp_path):
    require_binary()
    done = subprocess.run([str(BIN), *line, "--help"], cwd=tmp_path, capture_output=True,
                          text=True, timeout=TIMEOUT)
    assert (done.returncode, done.stderr) == (0, ""), line


def test_star_slider_keeps_the_windows_dialogs_bounds():
    _, controls = xml_controls()
    stars = next(c for c in controls if c.get("id") == "stars")
    assert (stars.get("low"), stars.get("high"), stars.get("default")) == ("10", "10000", "5000")
    delay = next(c for c in controls if c.get("id") == "delay")
    assert delay.get("default") == "40000" and delay.get("convert") == "invert"


def test_cmake_install_puts_the_programs_option_file_and_manual_pages_where_debian_looks(tmp_path):
    build = ROOT / "build/linux"
    if not (build / "cmake_install.cmake").exists():
        pytest.skip("the linux preset is not configured")
    env = dict(os.environ, DESTDIR=str(tmp_path))
    subprocess.run(["cmake", "--install", str(build)], env=env, check=True, capture_output=True,
                   timeout=120)
    files = sorted(str(p.relative_to(tmp_path)) for p in tmp_path.rglob("*") if p.is_file())
    assert files == ["usr/bin/cosmara-wayland", f"{HACK_DIR}/cosmara", "usr/share/doc/cosmara-xe/changelog.gz",
                     "usr/share/doc/cosmara-xe/copyright", "usr/share/man/man6/cosmara-wayland.6.gz",
                     "usr/share/man/man6/cosmara.6x.gz", f"{CONFIG_DIR}/cosmara.xml"]
    assert os.access(tmp_path / HACK_DIR / "cosmara", os.X_OK)
    assert os.access(tmp_path / "usr/bin/cosmara-wayland", os.X_OK)


def test_the_deb_installs_both_files_and_removes_them_again():
    deb = os.environ.get("COSMARA_LINUX_DEB")
    if not deb:
        pytest.skip("no .deb given (scripts/linux-test.sh builds one and names it)")
    if os.geteuid() != 0:
        pytest.skip("dpkg -i needs root")
    listed = subprocess.run(["dpkg-deb", "-c", deb], capture_output=True, text=True,
                            check=True).stdout
    assert f"./{HACK_DIR}/cosmara" in listed and f"./{CONFIG_DIR}/cosmara.xml" in listed
    package = subprocess.run(["dpkg-deb", "-f", deb, "Package"], capture_output=True, text=True,
                             check=True).stdout.strip()
    already = subprocess.run(["dpkg-query", "-W", package], capture_output=True).returncode == 0
    if already:
        pytest.skip(f"{package} is installed on this machine already; left alone")
    subprocess.run(["dpkg", "-i", deb], check=True, capture_output=True, timeout=120)
    try:
        installed = subprocess.run(["dpkg", "-L", package], capture_output=True, text=True,
                                   check=True).stdout.split()
        assert f"/{HACK_DIR}/cosmara" in installed
        assert f"/{CONFIG_DIR}/cosmara.xml" in installed
        done = subprocess.run([f"/{HACK_DIR}/cosmara", "--help"], capture_output=True, text=True,
                              timeout=TIMEOUT)
        assert done.returncode == 0 and done.stdout.startswith("Usage: cosmara")
    finally:
        subprocess.run(["dpkg", "-r", package], check=True, capture_output=True, timeout=120)
    assert not Path("/", HACK_DIR, "cosmara").exists()
    assert not Path("/", CONFIG_DIR, "cosmara.xml").exists()

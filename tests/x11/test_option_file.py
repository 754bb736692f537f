"""The option file that XScreenSaver's settings program reads: its shape, its
controls, and every command line it can make."""
import re
import subprocess
import xml.etree.ElementTree as ElementTree
from pathlib import Path

import pytest

from hack_support import BIN, ROOT, TIMEOUT, require_binary

XML = ROOT / "x11/cosmara.xml"
CONFIG_DIR = "usr/share/xscreensaver/config"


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


def saver_rule(name):
    """A number engine/SaverRules.h states, as it states it."""
    text = (ROOT / "engine/SaverRules.h").read_text()
    return int(re.search(rf"^constexpr \w+ {name} = (\d+);", text, re.M).group(1))


def test_star_slider_keeps_the_windows_dialogs_bounds():
    _, controls = xml_controls()
    stars = next(c for c in controls if c.get("id") == "stars")
    assert (stars.get("low"), stars.get("high"), stars.get("default")) == (
        str(saver_rule("SliderMinStars")), str(saver_rule("SliderMaxStars")), str(saver_rule("DefaultStarCount")))
    delay = next(c for c in controls if c.get("id") == "delay")
    # A slider from slow on the left to fast on the right, at the saver's frame period.
    assert delay.get("default") == str(saver_rule("FramePeriodMilliseconds") * 1000)
    assert delay.get("convert") == "invert"

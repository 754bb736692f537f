#!/usr/bin/env bash
# Takes the picture of the settings window that the README and the AppStream metainfo
# show: docs/screenshots/settings.png, the real cosmara-settings with the defaults (no
# settings file) on a headless sway of the window's size, its preview running. Uses what
# the linux preset built (COSMARA_SETTINGS_BIN overrides the program).
#   scripts/settings-screenshot.sh [WIDTHxHEIGHT, default 800x840]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
program=${COSMARA_SETTINGS_BIN:-build/linux/desktop/cosmara-settings}
[ -x "$program" ] || { echo "$program is missing: build the linux preset's cosmara-settings first" >&2; exit 1; }
size=${1:-800x840}
mkdir -p docs/screenshots
COSMARA_SETTINGS_BIN=$(realpath "$program") exec /usr/bin/python3 - "$size" docs/screenshots/settings.png <<'PYTHON'
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, "tests/wayland")
from compositors import Sway  # noqa: E402

width, height = map(int, sys.argv[1].split("x"))
target = Path(sys.argv[2])
desktop = Sway(outputs=1)
try:
    desktop.output("HEADLESS-1", width, height, 0, 0)
    # The window alone, filling the output, as a person sees it: no title bar of sway's.
    desktop.msg("default_border", "none")
    config = Path(tempfile.mkdtemp(dir=desktop.runtime))
    os.chmod(config, 0o777)
    # The renderer the tests use; the picture is the same, the CPU far less.
    env = dict(desktop.env, XDG_CONFIG_HOME=str(config), GSK_RENDERER="cairo", LANGUAGE="en")
    window = subprocess.Popen(desktop.client([os.environ["COSMARA_SETTINGS_BIN"]]), env=env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              start_new_session=True)
    try:
        # The stars need a moment to spread out from the centre.
        time.sleep(4)
        assert window.poll() is None, "cosmara-settings ended"
        picture = desktop.home / "settings.png"
        desktop.run(["grim", "-o", "HEADLESS-1", str(picture)], check=True)
        shutil.copyfile(picture, target)
        print(f"wrote {target}")
    finally:
        window.terminate()
        window.wait(timeout=10)
finally:
    desktop.stop()
PYTHON

"""The settings window in an X11 session: the preview and the settings work as on
Wayland; in place of the idle switch it names the X11 saver daemon and opens its
settings."""
import os
import shutil
import signal
import subprocess

import pytest

from conftest import Window, give_to_nobody, wait_for
from preview_pixels import coloured, lit, preview_of


def test_on_x11_the_preview_runs_and_the_daemon_is_named(x11):
    config = x11.home / "config"
    config.mkdir()
    give_to_nobody(config)
    w = Window(x11, config)
    try:
        w.find("list item", "On X11 the saver daemon (XScreenSaver) *")
        assert w.missing("check box", "Start when idle")
        first = wait_for(lambda: preview_of(x11.shot(x11.outputs()[0])))
        assert first and len(coloured(lit(first))) > 100
        w.act("check box", "Activate color", "toggle")
        assert wait_for(lambda: "colored=false" in (w.saved() or ""))
        assert wait_for(lambda: (lambda p: p and len(lit(p)) > 100 and not coloured(lit(p)))(
            preview_of(x11.shot(x11.outputs()[0]))))
        if not shutil.which("xscreensaver-settings"):
            pytest.skip("xscreensaver-settings is not installed")
        w.act("push button", "Open XScreenSaver settings", "click")
        opened = wait_for(lambda: subprocess.run(["pgrep", "-f", "xscreensaver-settings"], capture_output=True,
                                                 text=True).stdout.split())
        assert opened, "xscreensaver-settings did not start"
        for pid in opened:
            os.kill(int(pid), signal.SIGTERM)
    finally:
        w.close()

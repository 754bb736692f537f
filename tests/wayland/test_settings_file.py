"""cosmara-wayland and the user's settings file on a real headless sway: a running --idle
saver takes the file's new settings at its next showing and a new delay at once, without
a restart; a file it cannot honour gives one line and the defaults, and is left as it is."""
import os
import signal
import time

import pytest

from compositors import wait_for


@pytest.fixture
def config(sway):
    """The saver's XDG_CONFIG_HOME, and a writer of its settings file as the settings
    window writes it: a new file renamed over the old one."""
    home = sway.home / "config"
    folder = home / "cosmara"
    folder.mkdir(parents=True)
    for made in (home, folder):
        os.chmod(made, 0o755)

    def write(text):
        new = folder / "settings.new"
        new.write_text(text)
        os.chmod(new, 0o644)
        os.replace(new, folder / "settings")

    write.env = dict(sway.env, XDG_CONFIG_HOME=str(home))
    write.path = folder / "settings"
    return write


def coloured(shot):
    """Lit pixels of a strong colour: stars drawn in colour."""
    p = shot.pixels
    return sum(1 for i in range(0, len(p), 3) if max(p[i:i + 3]) - min(p[i:i + 3]) > 100)


def lit(sway):
    return len(sway.shot("HEADLESS-1").lit())


def shown(sway):
    return sway.shot("HEADLESS-1").count(sway.empty) < 1000


def test_a_running_idle_saver_shows_changed_settings_at_its_next_showing(sway, savers, config):
    sway.output("HEADLESS-1", 640, 480, 0, 0)
    config("stars=3000\ncolored=true\n")
    saver = savers(sway, ["--idle", "2"], config.env)
    assert wait_for(lambda: shown(sway) and coloured(sway.shot("HEADLESS-1")) > 50, timeout=8), "never shown"
    config("stars=20\ncolored=false\n")
    # The showing under way keeps what it started with.
    time.sleep(1)
    assert coloured(sway.shot("HEADLESS-1")) > 50, "changed while showing"
    sway.give("key")
    assert wait_for(lambda: not shown(sway), timeout=5), "not hidden after a key"
    assert wait_for(lambda: shown(sway), timeout=8), "not shown again"
    time.sleep(0.5)
    shot = sway.shot("HEADLESS-1")
    assert coloured(shot) == 0, "colours after colour was turned off"
    assert 0 < len(shot.lit()) <= 20 * 49, f"{len(shot.lit())} lit pixels for 20 stars"
    assert saver.running(), saver.end()
    saver.process.send_signal(signal.SIGTERM)
    assert saver.end(timeout=2) == (0, "", "")


def test_a_running_idle_saver_takes_a_changed_delay_at_once(sway, savers, config):
    """--when-idle waits as long as the file says: a day's delay written down to a
    minute shows the saver a minute later, the same process."""
    sway.output("HEADLESS-1", 640, 480, 0, 0)
    config("idle-minutes=1440\n")
    saver = savers(sway, ["--when-idle"], config.env)
    time.sleep(2)
    assert saver.running(), saver.end()
    assert not shown(sway)
    config("idle-minutes=1\n")
    changed = time.monotonic()
    assert wait_for(lambda: shown(sway), timeout=75, step=0.5), "not shown a minute after the change"
    # Counted from the change, not from the start.
    assert time.monotonic() - changed > 50
    pid = saver.process.pid
    assert saver.running() and saver.process.pid == pid
    saver.process.send_signal(signal.SIGTERM)
    assert saver.end(timeout=2) == (0, "", "")


def test_a_file_it_cannot_honour_gives_one_line_and_the_defaults(sway, savers, config):
    sway.output("HEADLESS-1", 640, 480, 0, 0)
    bad = "stars=20\ncolored=maybe\n"
    config(bad)
    saver = savers(sway, ["--idle", "1"], config.env)
    assert wait_for(lambda: shown(sway), timeout=6), "never shown"
    time.sleep(0.5)
    # The default field: thousands of stars in colour, not the file's twenty.
    assert lit(sway) > 20 * 49 and coloured(sway.shot("HEADLESS-1")) > 50
    saver.process.send_signal(signal.SIGTERM)
    code, out, err = saver.end(timeout=2)
    assert (code, out) == (0, "")
    lines = err.splitlines()
    assert len(lines) == 1, err
    assert lines[0].startswith(f'cosmara-wayland: The settings file "{config.path}", line 2')
    assert lines[0].endswith("; the defaults are used")
    assert config.path.read_text() == bad

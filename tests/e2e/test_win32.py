"""The 32-bit build behaves as the 64-bit one where it matters most: the saver draws stars
and ends on a key with the flag off, the preview fills its host, and OK in the dialog
writes the file. Here Wine's 32-bit side runs under qemu-i386, where a program takes about
a minute to start, so these are few, and they wait long for the first window."""
import pytest

import test_dialog
import test_preview
from conftest import SCR32, SCREEN, seconds, settings_file, wait_until, xdotool
from test_preview import LIGHT, SC_CLOSE, WM_SYSCOMMAND

pytestmark = pytest.mark.wine32

# The 64-bit tests' fixtures, the same here.
dialog = test_dialog.dialog
host = test_preview.host
preview = test_preview.preview

# Seconds a 32-bit program may take to show its first window or to end.
START = 300


def test_saver_draws_stars_and_ends_on_a_key_with_the_flag_off(driver, launch):
    process = launch(SCR32, "/s", settings=settings_file(1, 1, 2000))
    window = driver.find("TForm1", timeout=START)
    assert window, f"no saver window appeared; output: {process.output()}"
    assert window["rect"] == [0, 0, *SCREEN]
    assert driver.flag() == 1

    def frame_with_stars(after=None):
        shot = driver.screen()
        drawn = shot["white"] + shot["other"] > 0 and shot["black"] > SCREEN[0] * SCREEN[1] // 2
        return shot if drawn and shot["hash"] != after else None

    first = wait_until(frame_with_stars, "the 32-bit saver draws no stars", timeout=seconds(60))
    wait_until(lambda: frame_with_stars(first["hash"]), "the 32-bit saver shows no new frames", timeout=seconds(60))
    assert driver.sync(window["hwnd"])
    xdotool("key", "Escape")
    assert process.wait(START) == 0
    assert driver.flag() == 0


def test_preview_fills_its_framed_host_and_closes(host, preview):
    where = host(300, 200, 320, 240, "framed", seconds=2 * START)
    running = preview(where, settings=LIGHT, program=SCR32, timeout=START)
    placed = running.placement()
    assert placed["parent"] == where.hwnd
    assert (placed["left"], placed["top"]) == (0, 0)
    assert placed["client"] == placed["size"] == where.placement()["size"]
    running.post(WM_SYSCOMMAND, SC_CLOSE)
    assert running.process.wait(START) == 0


def test_dialog_opens_with_the_file_and_ok_writes_it(dialog):
    opened = dialog(settings=settings_file(1, 0, 20000), program=SCR32, timeout=START)
    # The count is shown at the track bar's end, and OK writes what is shown.
    assert (opened.checked(opened.color), opened.checked(opened.rotation), opened.position()) == (True, False, 10000)
    opened.click(opened.ok)
    assert opened.closes(START) == 0
    assert opened.saved() == settings_file(1, 0, 10000)

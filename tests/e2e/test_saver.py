"""The full-screen saver's window and what it shows."""
from conftest import (SCREEN, WS_CAPTION, WS_EX_APPWINDOW, WS_EX_TOOLWINDOW, WS_EX_TOPMOST,
                      WS_MAXIMIZE, WS_POPUP, WS_THICKFRAME, settings_file, wait_until, xdotool)

PIXELS = SCREEN[0] * SCREEN[1]


def has_taskbar_button(window):
    """Windows' rule for which top-level windows get a task-bar button."""
    if not window["visible"] or window["exstyle"] & WS_EX_TOOLWINDOW and not window["exstyle"] & WS_EX_APPWINDOW:
        return False
    return bool(window["exstyle"] & WS_EX_APPWINDOW) or window["owner"] == 0


def frames(driver, count):
    """Screen statistics of `count` different frames in a row."""
    shots = [driver.screen()]

    def new_frame():
        shot = driver.screen()
        return shot if shot["hash"] != shots[-1]["hash"] else None

    while len(shots) < count:
        shots.append(wait_until(new_frame, "the saver shows no new frames"))
    return shots


def test_window_is_a_topmost_borderless_maximised_popup_covering_the_screen(driver, saver):
    running = saver()
    window = running.window
    assert window["style"] & WS_POPUP
    assert window["style"] & WS_CAPTION == 0
    assert window["style"] & WS_THICKFRAME == 0
    assert window["style"] & WS_MAXIMIZE and window["zoomed"]
    assert window["exstyle"] & WS_EX_TOPMOST
    assert window["rect"] == [0, 0, *SCREEN]
    assert window["client"] == list(SCREEN)
    running.settle()
    xdotool("key", "Escape")
    assert running.closes() == 0


def test_no_task_bar_button_and_the_application_keeps_its_title(driver, saver):
    running = saver()
    running.settle()
    mine = driver.windows(pid=running.window["pid"])
    application = [w for w in mine if w["class"] == "TApplication"]
    assert len(application) == 1 and application[0]["text"] == "Cosmara XE"
    assert not application[0]["visible"]
    assert [w["class"] for w in mine if has_taskbar_button(w)] == []
    xdotool("key", "Escape")
    assert running.closes() == 0


def test_no_cursor_over_the_saver(driver, backdrop, saver):
    # The backdrop shows the arrow; the saver in front of it must show none.
    xdotool("mousemove", 10, 10)
    before = driver.cursor()
    assert before["foregroundClass"] == "CosmaraTestHost" and before["showing"] and before["cursor"] != 0
    running = saver()
    running.settle()
    xdotool("mousemove", 20, 20)
    assert running.alive()
    cursor = driver.cursor()
    assert cursor["foregroundClass"] == "TForm1"
    assert not cursor["showing"] or cursor["cursor"] == 0
    xdotool("key", "Escape")
    assert running.closes() == 0


def test_flag_is_on_while_the_saver_runs_and_off_after(driver, saver):
    assert driver.flag() == 0
    running = saver(settings=settings_file(1, 1, 100))
    running.settle()
    assert driver.flag() == 1
    xdotool("key", "Escape")
    assert running.closes() == 0
    assert driver.flag() == 0


def test_frames_change_and_coloured_stars_appear_by_default(driver, saver):
    running = saver()
    shots = frames(driver, 3)
    assert len({s["hash"] for s in shots}) == 3
    for shot in shots:
        assert shot["white"] + shot["other"] > 0, "no stars on the screen"
        assert shot["black"] > PIXELS // 2, "the sky is not black"
    assert sum(s["other"] for s in shots) > 0, "colour mode is on by default"
    xdotool("key", "Escape")
    assert running.closes() == 0


def test_only_white_stars_with_colour_mode_off(driver, saver):
    running = saver(settings=settings_file(0, 1, 3000))
    for shot in frames(driver, 4):
        assert shot["white"] > 0
        assert shot["other"] == 0, "a coloured pixel with colour mode off"
    xdotool("key", "Escape")
    assert running.closes() == 0


def test_no_stars_leave_the_whole_screen_black(driver, saver):
    running = saver(settings=settings_file(1, 1, 0))
    # The virtual display's root is white: black all over is the saver's window.
    wait_until(lambda: driver.screen()["black"] == PIXELS, "the screen does not turn black")
    assert running.alive()
    for _ in range(3):
        assert driver.screen()["black"] == PIXELS
    xdotool("key", "Escape")
    assert running.closes() == 0

"""The settings dialog driven as a person would: clicks on its controls, keys, OK and
Cancel. What it shows (its controls, its caption, the About text over the preview), what
it writes to Cosmara.ini, and the window it keeps disabled while it is open."""
import json
import os
import struct
import time

import pytest

from conftest import DRIVER, SCR64, SCREEN, TIMEOUT, seconds, settings_file, wait_until, xdotool

DIALOG = "TForm3"
TITLE = "Cosmara XE"
WS_DISABLED = 0x08000000
# The preview picture, centred text and all, fills Panel2 inside its one-pixel bevel.
PICTURE = (335, 199)
CENTRE = PICTURE[0] // 2

# Flag buttons from left to right and the caption each one gives.
CAPTIONS = ["About ", "Acerca de ", "Acerca de ", "Sur ", "\u00dcber ", "Circa ", "Sobre "]


class Dialog:
    """A running settings dialog and its controls, found as a person finds them: by their
    captions and places."""

    def __init__(self, driver, process, window, folder):
        self.driver = driver
        self.process = process
        self.hwnd = window["hwnd"]
        self.folder = folder
        children = driver.children(self.hwnd)

        def one(cls, text=None):
            found = [c for c in children if c["class"].lower() == cls.lower() and text in (None, c["text"])]
            assert len(found) == 1, f"expected one {cls} {text or ''}, found {found}"
            return found[0]

        self.ok = one("Button", "OK")
        self.cancel = one("Button", "Cancel")
        self.color = one("Button", "Activate color")
        self.rotation = one("Button", "Activate rotation")
        self.track = one("msctls_trackbar32")
        self.label = one("Static", "Stars:")
        self.flags = sorted((c for c in children if c["class"] == "TSpeedButton"), key=lambda c: c["rect"][0])
        self.preview = min((c for c in children if c["class"] == "TPanel"), key=lambda c: c["rect"][1])

    def state(self, control):
        return self.driver.json("control", control["hwnd"])

    def checked(self, control):
        return self.state(control)["checked"]

    def enabled(self, control):
        return self.state(control)["enabled"]

    def position(self):
        return self.state(self.track)["position"]

    def caption(self):
        return self.driver.json("control", self.hwnd)["text"]

    def down(self):
        """Which flag buttons are down, as indices from the left."""
        return [i for i, flag in enumerate(self.flags) if self.checked(flag)]

    def focus(self):
        return self.driver.json("focus")["focus"]

    def click(self, control):
        left, top, right, bottom = control["rect"]
        xdotool("mousemove", (left + right) // 2, (top + bottom) // 2)
        xdotool("click", 1)

    def settle(self):
        """Until the first tick has drawn a frame and the dialog is in front."""
        wait_until(lambda: self.caption() != "Settings", "the dialog's timer did not tick")
        wait_until(lambda: self.driver.cursor()["foreground"] == self.hwnd, "the dialog is not in front")

    def tab_to(self, control):
        for _ in range(6):
            if self.focus() == control["hwnd"]:
                return
            focus = self.focus()
            xdotool("key", "Tab")
            wait_until(lambda: self.focus() != focus, "Tab did not move the focus")
        assert self.focus() == control["hwnd"], f"Tab never reached {control['class']}"

    def closes(self, timeout=TIMEOUT):
        code = self.process.wait(timeout)
        assert code is not None, "the dialog did not close"
        return code

    def saved(self):
        path = self.folder / "Cosmara.ini"
        return path.read_bytes() if path.exists() else None

    def picture(self):
        """The preview picture as it is on the screen: rows of (r, g, b)."""
        left, top = self.preview["rect"][:2]
        return self.shot(left + 1, top + 1, *PICTURE)

    def shot(self, left, top, width, height):
        """A rectangle of the screen: rows of (r, g, b)."""
        path = self.folder / "shot.bmp"
        self.driver.run("screen", left, top, width, height, "Z:" + str(path))
        data = path.read_bytes()
        offset = struct.unpack_from("<I", data, 10)[0]
        width, height = struct.unpack_from("<ii", data, 18)
        height = -height  # the driver writes top-down rows of four bytes: b, g, r, 0
        return [[(data[o + 2], data[o + 1], data[o]) for o in range(offset + y * width * 4,
                                                                     offset + (y + 1) * width * 4, 4)]
                for y in range(height)]


def coloured(picture):
    """Pixels that are neither black, white nor a grey (text edges are grey)."""
    return sum(1 for row in picture for r, g, b in row if not r == g == b)


@pytest.fixture
def dialog(driver, launch, tmp_path):
    def start(settings=None, program=SCR64, timeout=TIMEOUT):
        process = launch(program, settings=settings)
        window = driver.find(DIALOG, timeout=timeout)
        assert window, f"no settings dialog appeared; output: {process.output()}"
        opened = Dialog(driver, process, window, tmp_path)
        opened.settle()
        return opened

    return start


# File before, what the dialog shows (colour, rotation, thumb), what OK writes.
COUNTS = [
    (None, (True, True, 5000), settings_file(1, 1, 5000)),
    (settings_file(0, 1, 5), (False, True, 10), settings_file(0, 1, 5)),
    (settings_file(1, 0, 20000), (True, False, 10000), settings_file(1, 0, 10000)),
    (settings_file(0, 0, 10), (False, False, 10), settings_file(0, 0, 10)),
]


@pytest.mark.parametrize("before, shown, written", COUNTS, ids=["no-file", "5", "20000", "10"])
def test_opens_with_the_saved_settings_and_ok_writes_them(dialog, before, shown, written):
    opened = dialog(settings=before)
    assert (opened.checked(opened.color), opened.checked(opened.rotation), opened.position()) == shown
    opened.click(opened.ok)
    assert opened.closes() == 0
    assert opened.saved() == written


def test_the_controls_are_laid_out_as_designed(dialog):
    opened = dialog()
    assert opened.driver.json("control", opened.hwnd)["enabled"]
    window = opened.driver.find(DIALOG)
    assert window["client"] == [353, 384]
    left, top, right, bottom = window["rect"]
    assert abs(left + right - SCREEN[0]) <= 1 and abs(top + bottom - SCREEN[1]) <= 1, "not centred on the screen"
    track = opened.state(opened.track)
    assert (track["min"], track["max"], track["line"], track["page"]) == (10, 10000, 2, 1000)
    assert len(opened.flags) == 7
    assert [f["rect"][2] - f["rect"][0] for f in opened.flags] == [38] * 7
    assert opened.down() == [0], "the English flag starts down, alone"
    assert opened.focus() == opened.ok["hwnd"], "the focus starts on OK"
    assert opened.caption() == "About " + TITLE
    opened.click(opened.cancel)
    assert opened.closes() == 0


# The ink of each button's glyph, and the key colour that must not show around it.
GREEN, RED, KEY = (0, 128, 0), (192, 0, 0), (255, 0, 255)


def test_ok_shows_a_green_check_and_cancel_a_red_cross(dialog):
    opened = dialog()
    for button, ink, other in ((opened.ok, GREEN, RED), (opened.cancel, RED, GREEN)):
        left, top, right, bottom = button["rect"]
        pixels = [p for row in opened.shot(left, top, right - left, bottom - top) for p in row]
        # A 16-pixel glyph of two thick strokes: a few dozen pixels of ink.
        assert pixels.count(ink) >= 30, f"{button['text']}: {pixels.count(ink)} pixels of its ink"
        assert other not in pixels, f"{button['text']} shows the other button's ink"
        assert KEY not in pixels, f"{button['text']} shows the glyph's key colour"
    opened.click(opened.cancel)
    assert opened.closes() == 0


def test_tab_goes_from_ok_to_cancel_the_boxes_and_the_track_bar(dialog):
    opened = dialog()
    order = [opened.focus()]
    for _ in range(5):
        xdotool("key", "Tab")
        wait_until(lambda: opened.focus() != order[-1], "Tab did not move the focus")
        order.append(opened.focus())
    expected = [opened.ok, opened.cancel, opened.color, opened.rotation, opened.track, opened.ok]
    assert order == [c["hwnd"] for c in expected]
    xdotool("key", "Escape")
    assert opened.closes() == 0


# Count in the file, keys pressed with the focus on the track bar, thumb afterwards. A
# key that must not move the thumb is followed by one that does, so that the test knows
# the first was handled.
KEYS = [
    (5000, ["Right"], 5002),
    (5000, ["Left"], 4998),
    (5000, ["Up"], 4998),
    (5000, ["Next"], 6000),
    (5000, ["Prior"], 4000),
    (5000, ["Right", "Right", "Next", "Left"], 6002),
    (10, ["Left", "Right"], 12),
    (10, ["Prior", "Right"], 12),
    (9999, ["Right"], 10000),
    (9500, ["Next", "Left"], 9998),
]


@pytest.mark.parametrize("count, keys, after", KEYS, ids=[f"{c}-{'-'.join(k)}" for c, k, _ in KEYS])
def test_keys_on_the_track_bar_and_enter_saves_the_count(dialog, count, keys, after):
    opened = dialog(settings=settings_file(1, 1, count))
    opened.tab_to(opened.track)
    for key in keys:
        xdotool("key", key)
    wait_until(lambda: opened.position() == after, f"the thumb is at {opened.position()}, not {after}")
    # Enter with the focus on the track bar, not on a button, is OK.
    xdotool("key", "Return")
    assert opened.closes() == 0
    assert opened.saved() == settings_file(1, 1, after)


def test_clicks_on_the_boxes_are_saved(dialog):
    opened = dialog(settings=settings_file(1, 0, 300))
    opened.click(opened.color)
    opened.click(opened.rotation)
    wait_until(lambda: not opened.checked(opened.color) and opened.checked(opened.rotation),
               "the boxes did not follow the clicks")
    opened.click(opened.ok)
    assert opened.closes() == 0
    assert opened.saved() == settings_file(0, 1, 300)


def test_the_colour_box_turns_the_preview_white_and_back(dialog):
    opened = dialog(settings=settings_file(1, 1, 3000))
    wait_until(lambda: coloured(opened.picture()) > 100, "no coloured stars in the preview")
    opened.click(opened.color)
    wait_until(lambda: coloured(opened.picture()) == 0, "coloured stars stayed after unchecking")
    opened.click(opened.color)
    wait_until(lambda: coloured(opened.picture()) > 100, "no coloured stars after checking again")
    xdotool("key", "Escape")
    assert opened.closes() == 0
    assert opened.saved() == settings_file(1, 1, 3000)


def close_with_cancel(opened):
    opened.click(opened.cancel)


def close_with_escape(opened):
    xdotool("key", "Escape")


def close_with_enter_on_cancel(opened):
    opened.tab_to(opened.cancel)
    xdotool("key", "Return")


def close_with_the_close_box(opened):
    left, top, right, _ = opened.driver.find(DIALOG)["rect"]
    # The caption bar's close box sits at its right end, half a caption high.
    xdotool("mousemove", right - 14, top + 12)
    xdotool("click", 1)


def close_with_alt_f4(opened):
    xdotool("key", "alt+F4")


CLOSERS = [close_with_cancel, close_with_escape, close_with_enter_on_cancel, close_with_the_close_box,
           close_with_alt_f4]


@pytest.mark.parametrize("before", [None, settings_file(1, 1, 300)], ids=["no-file", "file"])
@pytest.mark.parametrize("close", CLOSERS, ids=[c.__name__[len("close_with_"):] for c in CLOSERS])
def test_closing_without_ok_writes_nothing(dialog, before, close):
    opened = dialog(settings=before)
    opened.click(opened.color)
    wait_until(lambda: not opened.checked(opened.color), "the colour box did not follow the click")
    opened.tab_to(opened.track)
    xdotool("key", "Next")
    wait_until(lambda: opened.position() != (5000 if before is None else 300), "the thumb did not move")
    close(opened)
    assert opened.closes() == 0
    assert opened.saved() == before
    assert not (opened.folder / "Cosmara.ini.tmp").exists()


def test_caption_is_settings_until_the_first_tick(driver, launch):
    watcher = launch(DRIVER, "captions", DIALOG, 5000)
    wait_until(lambda: watcher.output().startswith("ready"), "the caption watcher did not start")
    process = launch(SCR64)
    assert watcher.wait(timeout=TIMEOUT + 10) == 0, watcher.output()
    captions = json.loads(watcher.output().splitlines()[1])
    assert captions == ["Settings", "About " + TITLE]
    window = driver.find(DIALOG)
    driver.close(window["hwnd"])
    assert process.wait() == 0


def lit(picture):
    """(x, y) of the bright pixels of a picture: the About text's letters."""
    return {(x, y) for y, row in enumerate(picture) for x, (r, g, b) in enumerate(row) if max(r, g, b) > 128}


def test_each_flag_gives_its_caption_and_stays_down(dialog):
    # No stars: the preview holds the About text alone, the same on every frame.
    opened = dialog(settings=settings_file(1, 1, 0))
    # Nothing but English has been drawn yet: the English text as it stands alone.
    english_alone = opened.picture()
    pictures = []

    def choose(index):
        flag = opened.flags[index]
        opened.click(flag)
        expected = CAPTIONS[index] + TITLE
        wait_until(lambda: opened.caption() == expected, f"caption {opened.caption()!r}, not {expected!r}")
        assert opened.down() == [index]
        # Pressing the button that is down leaves it down.
        opened.click(flag)
        assert opened.driver.sync(opened.hwnd)
        time.sleep(0.2)
        assert opened.down() == [index]
        assert opened.caption() == expected
        return opened.picture()

    for index in [1, 2, 3, 4, 5, 6]:
        pictures.append(choose(index))
        # Back to English: where this language's own letters stood, none stays.
        own = lit(pictures[-1]) - lit(english_alone)
        assert own, "the language's text has letters of its own"
        back = choose(0)
        left = own & lit(back)
        assert not left, f"{len(left)} pixels of the previous language's text stayed, e.g. {sorted(left)[:5]}"
        assert back == english_alone, "English after another language is English alone"
    pictures.append(back)
    galician, spanish, english = pictures[0], pictures[1], pictures[-1]
    assert galician != spanish, "Galician and Spanish share the title word, not the credit lines"
    assert len({str(p) for p in pictures}) == 7, "every language has credit lines of its own"
    assert english[:60] == galician[:60], "the title and the maker's line are the same in every language"
    opened.click(opened.ok)
    assert opened.closes() == 0
    assert opened.saved() == settings_file(1, 1, 0), "choosing a language changes no setting"


def test_about_text_lines_stand_centred_on_their_rows(dialog):
    opened = dialog(settings=settings_file(0, 0, 0))
    picture = opened.picture()
    lit = {y: [x for x, (r, g, b) in enumerate(row) if max(r, g, b) > 128] for y, row in enumerate(picture)}
    lit = {y: xs for y, xs in lit.items() if xs}
    # Tops of the lines, and how far below a top a line's letters may reach.
    lines = [(14, 24), (60, 19), (98, 19), (117, 19), (174, 19)]
    for top, height in lines:
        rows = [y for y in lit if top <= y < top + height]
        assert rows, f"nothing written on the line at {top}"
        left = min(min(lit[y]) for y in rows)
        right = max(max(lit[y]) for y in rows)
        assert abs((left + right) / 2 - CENTRE) <= 6, f"line at {top} spans {left}..{right}"
    outside = [y for y in lit if not any(top <= y < top + height for top, height in lines)]
    assert outside == [], "text outside the five lines (rows 1, 4 and 5 of the grid stay empty)"
    assert all(r == g == b for row in picture for r, g, b in row), "the text is white on black"
    xdotool("key", "Escape")
    assert opened.closes() == 0


def test_ok_on_a_read_only_file_shows_the_error_and_the_dialog_stays(driver, dialog, tmp_path):
    before = settings_file(1, 1, 300)
    opened = dialog(settings=before)
    # Wine lets root write anywhere, but it keeps Windows' read-only attribute, which it
    # takes from the file's mode.
    os.chmod(tmp_path / "Cosmara.ini", 0o444)
    opened.click(opened.color)
    wait_until(lambda: not opened.checked(opened.color), "the colour box did not follow the click")
    for attempt in range(2):
        opened.click(opened.ok)
        box = driver.find("#32770")
        assert box, f"no error box on attempt {attempt + 1}"
        assert box["text"] == TITLE
        texts = [c["text"] for c in driver.children(box["hwnd"])]
        assert any("Cosmara.ini" in t for t in texts), texts
        assert opened.process.running() and opened.driver.find(DIALOG)
        xdotool("key", "Return")
        assert driver.gone("#32770")
    assert not opened.checked(opened.color), "the dialog kept its state"
    caption = opened.caption()
    wait_until(lambda: opened.caption() == caption and opened.process.running(), "the dialog went away")
    opened.click(opened.cancel)
    assert opened.closes() == 0
    assert opened.saved() == before
    assert not (tmp_path / "Cosmara.ini.tmp").exists()


# A file whose stars cannot be made, the button that closes the dialog, and what the file
# holds afterwards (None: as it was).
BAD_FILES = [
    (settings_file(1, 1, -1), "ok", settings_file(1, 1, 5000)),
    (settings_file(0, 1, 2000000000), "ok", settings_file(0, 1, 5000)),
    (settings_file(1, 0, -5), "cancel", None),
]


@pytest.mark.parametrize("before, button, after", BAD_FILES, ids=["minus-one-ok", "two-billion-ok", "minus-five-cancel"])
def test_a_file_it_cannot_honour_is_shown_once_then_repaired_in_the_dialog(driver, launch, tmp_path, before, button,
                                                                          after):
    process = launch(SCR64, settings=before)
    box = driver.find("#32770")
    assert box, f"no error box appeared; output: {process.output()}"
    assert box["text"] == TITLE
    xdotool("key", "Return")
    window = driver.find(DIALOG)
    assert window, "the dialog did not open after the error"
    opened = Dialog(driver, process, window, tmp_path)
    opened.settle()
    assert driver.find("#32770", timeout=seconds(1)) is None, "the error was shown twice"
    # The file's two flags, the default count, and the preview running.
    colored, rotating = before[0] == 1, before[1] == 1
    assert (opened.checked(opened.color), opened.checked(opened.rotation), opened.position()) == \
        (colored, rotating, 5000)
    for control in (opened.ok, opened.cancel, opened.color, opened.rotation, opened.track):
        assert opened.enabled(control), control["text"] or control["class"]
    first = opened.picture()
    wait_until(lambda: opened.picture() != first, "the preview does not run")
    assert opened.saved() == before
    opened.click(opened.ok if button == "ok" else opened.cancel)
    assert opened.closes() == 0
    assert opened.saved() == (after or before)


def test_the_window_in_front_is_disabled_while_the_dialog_is_open(driver, launch, dialog):
    launch(DRIVER, "host", 60)
    host = driver.find("CosmaraTestHost")
    assert host, "the driver's window did not appear"
    wait_until(lambda: driver.cursor()["foreground"] == host["hwnd"], "the driver's window is not in front")
    assert not host["style"] & WS_DISABLED

    opened = dialog()
    assert driver.find("CosmaraTestHost")["style"] & WS_DISABLED, "the window in front was not disabled"
    opened.click(opened.cancel)
    assert opened.closes() == 0
    assert not driver.find("CosmaraTestHost")["style"] & WS_DISABLED, "the window was not enabled again"
    assert driver.cursor()["foreground"] == host["hwnd"], "the window was not brought to the front"


def test_clicks_and_frames_leave_no_gdi_objects_behind(driver, dialog):
    opened = dialog(settings=settings_file(1, 1, 200))
    pid = opened.driver.find(DIALOG)["pid"]

    def round_of_clicks():
        for flag in opened.flags[1:] + opened.flags[:1]:
            opened.click(flag)
        for box in (opened.color, opened.rotation, opened.color, opened.rotation):
            opened.click(box)
        opened.tab_to(opened.track)
        for key in ("Next", "Prior", "Right", "Left"):
            xdotool("key", key)
        wait_until(lambda: opened.caption() == "About " + TITLE and opened.position() == 200,
                   "the round of clicks did not end where it began")
        # Some frames with the overlay over them, and the buttons painted again.
        time.sleep(0.5)
        assert driver.sync(opened.hwnd)

    def gdi():
        return driver.json("gdi", pid)["gdi"]

    round_of_clicks()  # the first paints and fonts make objects that stay
    before = gdi()
    for _ in range(3):
        round_of_clicks()
    assert gdi() == before
    xdotool("key", "Escape")
    assert opened.closes() == 0

"""When the saver closes, and that it always ends with exit code 0 and the flag off."""
import pytest

from conftest import SCR64, SCREEN, settings_file, wait_until, xdotool

SS_ICON = 0x03
SS_TYPEMASK = 0x1F

# Few stars: these tests are about input, and a light saver answers at once.
LIGHT = settings_file(1, 1, 100)

INPUTS = [
    ("key", "Escape"),
    ("key", "Tab"),
    ("key", "Return"),
    ("key", "space"),
    ("key", "a"),
    ("key", "F1"),
    ("key", "Left"),
    ("key", "Right"),
    ("key", "Up"),
    ("key", "Down"),
    ("key", "Shift_L"),
    ("key", "Control_R"),
    ("key", "Alt_L"),
    ("click", 1),
    ("click", 2),
    ("click", 3),
]


@pytest.mark.parametrize("action, what", INPUTS, ids=[f"{a}-{w}" for a, w in INPUTS])
def test_any_key_or_button_closes(driver, saver, action, what):
    running = saver(settings=LIGHT)
    running.settle()
    assert driver.flag() == 1
    xdotool(action, what)
    assert running.closes() == 0
    assert driver.gone("TForm1")
    assert driver.flag() == 0


def test_ten_mouse_moves_leave_it_running_the_eleventh_closes(driver, saver):
    running = saver(settings=LIGHT)
    # settle() waits for the one mouse-move that arrives with the window itself: Wine,
    # like Windows, sends it when a window appears under the pointer, and the saver
    # counts it as it counts every other.
    running.settle()
    for move in range(1, 10):
        xdotool("mousemove", 100 + 10 * move, 100)
        assert running.alive(), f"closed after the appearance and {move} moves"
    running.settle()
    assert running.alive(), "closed after ten mouse-move events"
    xdotool("mousemove", 300, 300)
    assert running.closes() == 0
    assert driver.flag() == 0


def test_the_wheel_does_not_close(driver, saver):
    running = saver(settings=LIGHT)
    running.settle()
    for button in (4, 5, 4, 5, 4, 5):
        xdotool("click", button)
        assert running.alive(), f"closed on the wheel (button {button})"
    running.settle()
    assert running.alive()
    xdotool("key", "Escape")
    assert running.closes() == 0


def test_a_negative_count_shows_an_error_box_and_the_black_saver_still_closes(driver, launch):
    process = launch(SCR64, "/s", settings=settings_file(1, 1, -1))
    box = driver.find("#32770")
    assert box, f"no error box appeared; output: {process.output()}"
    assert box["text"] == "Cosmara XE"
    parts = driver.children(box["hwnd"])
    assert [p["text"] for p in parts if p["class"] == "Button"] == ["OK"]
    assert any(p["class"] == "Static" and p["style"] & SS_TYPEMASK == SS_ICON for p in parts), "no icon"
    texts = [p["text"] for p in parts if p["class"] == "Static"]
    assert any(t.startswith("Cannot show -1 stars") and t.endswith(".") for t in texts), texts
    assert driver.flag() == 1, "the flag goes on before the star field is made"

    xdotool("key", "Return")
    assert driver.gone("#32770")
    window = driver.find("TForm1")
    assert window, "the saver window did not appear after the error box"
    # The virtual display's root is white: black all over is the saver's window.
    pixels = SCREEN[0] * SCREEN[1]
    wait_until(lambda: driver.screen()["black"] == pixels, "the saver without stars is not black")
    assert driver.sync(window["hwnd"]) and process.running()

    xdotool("key", "Escape")
    assert process.wait() == 0
    assert driver.flag() == 0

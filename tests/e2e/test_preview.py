"""The preview ("/p HANDLE") inside a host window made by the driver: where and how large
it is, what ends it, what it ignores, and the boxes for a handle that is no window.

Under Wine the pixels of a child window of another process never reach the screen, so
these tests look at windows and processes, not at what the preview draws."""
from pathlib import Path

import pytest

from conftest import DRIVER, SCR64, TIMEOUT, Running, seconds, settings_file, wait_until, xdotool

WS_CHILD = 0x40000000
WS_POPUP = 0x80000000
WS_BORDER = 0x00800000
WS_DLGFRAME = 0x00400000
WS_THICKFRAME = 0x00040000
WS_EX_FRAMES = 0x00000001 | 0x00000200 | 0x00020000  # dialog, client and static edges

WM_KEYDOWN = 0x0100
WM_CHAR = 0x0102
WM_SYSCOMMAND = 0x0112
WM_MOUSEMOVE = 0x0200
WM_LBUTTONDOWN, WM_LBUTTONUP = 0x0201, 0x0202
WM_RBUTTONDOWN, WM_RBUTTONUP = 0x0204, 0x0205
WM_MBUTTONDOWN, WM_MBUTTONUP = 0x0207, 0x0208
WM_MOUSEWHEEL = 0x020A
WM_COMMAND = 0x0111
IDOK = 1
SC_SIZE, SC_MINIMIZE, SC_CLOSE, SC_SCREENSAVE = 0xF000, 0xF020, 0xF060, 0xF140

# Few stars: these tests are about the window, and a light preview answers at once.
LIGHT = settings_file(1, 1, 100)


class Host:
    """A window of the driver, in a process of its own, that a preview is started in."""

    def __init__(self, driver, process):
        self.driver = driver
        self.process = process
        line = wait_until(lambda: process.output().strip(), "the host printed no handle")
        self.hwnd = int(line.split()[0])

    def placement(self):
        return self.driver.json("placement", self.hwnd)

    def previews(self):
        return [c for c in self.driver.children(self.hwnd) if c["class"] == "TForm2"]


class Preview(Running):
    """A running Cosmara.scr /p and its window inside the host."""

    def placement(self):
        return self.driver.json("placement", self.window["hwnd"])

    def post(self, msg, wparam=0, lparam=0):
        self.driver.run("post", self.window["hwnd"], msg, wparam, lparam)

    def ends(self):
        """The exit code once the preview has ended by itself."""
        return self.exit_code("the preview did not end")


@pytest.fixture
def host(driver, launch):
    def start(x=200, y=150, width=152, height=112, frame="popup", seconds=120):
        return Host(driver, launch(DRIVER, "host", seconds, x, y, width, height, frame))

    return start


@pytest.fixture
def preview(driver, launch, host):
    def start(where=None, settings=LIGHT, program=SCR64, switch="/p", timeout=TIMEOUT, **kwargs):
        where = where or host()
        process = launch(program, switch, where.hwnd, settings=settings, **kwargs)
        shown = wait_until(lambda: [w for w in where.previews() if w["visible"]] or not process.running(),
                           "no preview appeared in the host", timeout=timeout)
        assert process.running(), f"the preview ended at once; output: {process.output()}"
        assert len(shown) == 1, "more than one preview window"
        running = Preview(driver, process, shown[0])
        assert running.alive()
        return running

    return start


def message_boxes(driver, count, press=True):
    """The caption and message text of `count` boxes shown one after another, each
    answered with OK (as a person would press it) before the next is awaited."""
    seen = []
    last = None
    for number in range(1, count + 1):
        box = wait_until(lambda: (b := driver.find("#32770", timeout=seconds(1))) and b["hwnd"] != last and b,
                         f"message box {number} did not appear")
        last = box["hwnd"]
        controls = driver.children(box["hwnd"])
        assert [c["text"] for c in controls if c["class"] == "Button"] == ["OK"]
        texts = [c["text"] for c in controls if c["class"] == "Static" and c["text"]]
        seen.append((box["text"], texts[0] if texts else ""))
        if press:
            driver.run("post", box["hwnd"], WM_COMMAND, IDOK)
    return seen


def rss_kib(process):
    for line in Path(f"/proc/{process.wine_pid()}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    raise AssertionError("no VmRSS for the preview's process")


HOSTS = [
    # The size of the little screen in the system's screen-saver settings.
    (200, 150, 152, 112, "popup"),
    # With a frame the outer size, which the preview takes, is larger than the client area.
    (300, 200, 320, 240, "framed"),
    (40, 60, 401, 299, "bordered"),
    (0, 0, 1920, 1080, "popup"),
    (10, 20, 1, 1, "popup"),
]


@pytest.mark.parametrize("x, y, width, height, frame", HOSTS,
                         ids=[f"{w}x{h}-{f}" for _, _, w, h, f in HOSTS])
def test_preview_is_a_borderless_child_at_the_hosts_corner_as_large_as_the_whole_host(
        driver, host, preview, x, y, width, height, frame):
    where = host(x, y, width, height, frame)
    outer = where.placement()
    if frame == "popup":
        assert outer["size"] == outer["client"] == [width, height]
    else:
        assert outer["size"] != outer["client"], "the host's frame should make the two differ"
    running = preview(where)

    window = running.window
    assert window["text"] == "Form2"
    assert window["style"] & WS_CHILD
    assert window["style"] & (WS_POPUP | WS_BORDER | WS_DLGFRAME | WS_THICKFRAME) == 0
    assert window["exstyle"] & WS_EX_FRAMES == 0
    placed = running.placement()
    assert placed["parent"] == where.hwnd
    assert (placed["left"], placed["top"]) == (0, 0)
    assert placed["client"] == outer["size"], "the client area takes the host's outer size"
    assert placed["size"] == placed["client"], "a borderless window is its client area"

    running.post(WM_SYSCOMMAND, SC_CLOSE)
    assert running.ends() == 0
    assert where.previews() == []


def test_no_task_bar_button_and_no_window_of_its_own_on_the_desktop(driver, preview):
    running = preview()
    mine = driver.windows(pid=running.window["pid"])
    application = [w for w in mine if w["class"] == "TApplication"]
    assert len(application) == 1 and application[0]["text"] == "Cosmara XE"
    assert [w["class"] for w in mine if w["visible"]] == [], "a visible top-level window of the preview"
    running.post(WM_SYSCOMMAND, SC_CLOSE)
    assert running.ends() == 0


def test_the_handle_may_be_given_with_an_upper_case_switch(host, preview):
    where = host()
    running = preview(where, switch="/P")
    assert running.placement()["parent"] == where.hwnd
    running.post(WM_SYSCOMMAND, SC_CLOSE)
    assert running.ends() == 0


SYSCOMMANDS = [
    ("post", SC_CLOSE, 0),
    ("send", SC_CLOSE, 0),
    ("post", SC_SCREENSAVE, 0),
    ("send", SC_MINIMIZE, 0),
    ("post", SC_SIZE, 0x00100010),
    ("send", 0x1234, 0),
    ("post", 0, 0),
]


@pytest.mark.parametrize("how, command, lparam", SYSCOMMANDS,
                         ids=[f"{h}-{c:#x}" for h, c, _ in SYSCOMMANDS])
def test_any_syscommand_ends_the_preview_and_leaves_the_host(driver, host, preview, how, command, lparam):
    where = host()
    running = preview(where)
    driver.run(how, running.window["hwnd"], WM_SYSCOMMAND, command, lparam)
    assert running.ends() == 0
    assert where.previews() == []
    assert where.process.running() and driver.sync(where.hwnd), "the host went with the preview"


def test_ends_when_the_host_window_is_destroyed(driver, host, preview):
    where = host(frame="framed")
    running = preview(where)
    # The host's own window procedure destroys it; the preview hears of it only
    # through its own window going with it.
    driver.close(where.hwnd)
    assert running.ends() == 0


def test_ends_when_the_host_process_is_killed(driver, host, preview):
    where = host()
    running = preview(where)
    # No window message reaches the preview at all this way.
    where.process.kill()
    assert running.ends() == 0


def test_keys_clicks_and_mouse_moves_change_nothing(driver, host, preview):
    where = host(400, 300, 320, 240, "popup")
    running = preview(where)
    before = running.placement()

    for key in (0x1B, 0x0D, 0x20, 0x09, ord("A"), 0x70, 0x10, 0x25):  # Esc Enter Space Tab A F1 Shift Left
        driver.run("key", running.window["hwnd"], key)
    running.post(WM_CHAR, ord("a"))
    for down, up in ((WM_LBUTTONDOWN, WM_LBUTTONUP), (WM_RBUTTONDOWN, WM_RBUTTONUP),
                     (WM_MBUTTONDOWN, WM_MBUTTONUP)):
        running.post(down, 0, 0x00200020)
        running.post(up, 0, 0x00200020)
    # More moves than the full-screen saver forgives.
    for move in range(12):
        running.post(WM_MOUSEMOVE, 0, (40 << 16) | (10 + 5 * move))
    running.post(WM_MOUSEWHEEL, 120 << 16, (350 << 16) | 450)
    assert running.alive(), "the preview ended on posted input"

    # The real pointer, over the preview's part of the screen.
    for move in range(12):
        xdotool("mousemove", 420 + 10 * move, 320 + 5 * move)
    for button in (1, 3, 2, 4, 5):
        xdotool("click", button)
    assert running.alive(), "the preview ended on pointer input"
    assert running.placement() == before

    running.post(WM_SYSCOMMAND, SC_CLOSE)
    assert running.ends() == 0


@pytest.mark.parametrize("flag", [0, 1], ids=["flag-off", "flag-on"])
def test_the_screen_saver_flag_stays_as_it_was(driver, preview, flag):
    driver.run("flag", "on" if flag else "off")
    running = preview()
    assert driver.flag() == flag
    running.post(WM_SYSCOMMAND, SC_CLOSE)
    assert running.ends() == 0
    assert driver.flag() == flag


def test_the_saved_star_count_is_used(preview):
    # Nothing the preview draws can be seen from here, but its stars take memory: a
    # million of them take tens of megabytes more than ten.
    sizes = {}
    for count in (10, 1000000):
        running = preview(settings=settings_file(0, 0, count))
        sizes[count] = rss_kib(running.process)
        running.post(WM_SYSCOMMAND, SC_CLOSE)
        assert running.ends() == 0
    assert sizes[1000000] - sizes[10] > 40 * 1024, f"resident sizes in KiB: {sizes}"


def test_a_damaged_settings_file_is_shown_and_the_preview_ends(driver, launch, host):
    where = host()
    process = launch(SCR64, "/p", where.hwnd, settings=settings_file(1, 1, -1))
    [(caption, _)] = message_boxes(driver, 1)
    assert caption == "Cosmara XE"
    # Without a star field there is nothing to preview.
    assert process.wait() == 0
    assert where.previews() == []


NOT_INTEGERS = [[], [""], ["abc"], ["12a"], ["0x10"], ["1.5"], ["99999999999"], ["-"]]


@pytest.mark.parametrize("args", NOT_INTEGERS, ids=[repr(a[0]) if a else "missing" for a in NOT_INTEGERS])
def test_a_handle_that_is_no_integer_shows_one_box_and_the_program_ends(driver, launch, args):
    process = launch(SCR64, "/p", *args, settings=LIGHT)
    text = args[0] if args else ""
    assert message_boxes(driver, 1) == [("Cosmara XE", f"'{text}' is not a valid integer value.")]
    assert process.wait() == 0, "the preview without a star field lives on"
    assert driver.gone("TForm2")


def dead_host(driver, host):
    """The handle of a host window that existed and is gone."""
    where = host()
    driver.close(where.hwnd)
    assert where.process.wait() == 0
    return where.hwnd


@pytest.mark.parametrize("handle", [dead_host, 2147483647, -2],
                         ids=["destroyed-host", "max-int", "minus-two"])
def test_a_number_that_names_no_window_shows_two_system_error_boxes(driver, launch, host, handle):
    if callable(handle):
        handle = handle(driver, host)
    process = launch(SCR64, "/p", handle, settings=LIGHT)
    error = ("Cosmara XE", "System Error.  Code: 1400.\r\nInvalid window handle.")
    assert message_boxes(driver, 2) == [error, error]
    assert process.wait() == 0
    assert driver.gone("TForm2")


def test_a_zero_handle_ends_at_once(launch):
    # No host: nothing to show, no box to answer; a preview that showed a window of its
    # own or waited for input would not end here.
    process = launch(SCR64, "/p", 0, settings=LIGHT)
    assert process.wait() == 0

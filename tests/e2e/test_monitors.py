"""The saver on several monitors, on a test bed of its own (winebed.py): one Xvfb as large
as the layout, cut into monitors, with a wineserver for each layout. Every monitor is
covered edge to edge by a window with stars flying from that monitor's centre; input on
any monitor ends the whole saver; the flag is on while it runs and off after; exit code 0.
"""
import struct

import pytest

from winebed import DRIVER, ROOT, SCR64, Bed, wait_until

# Name: X screen size, heads (name, width, height, x, y; the first is the primary), and the
# monitors Windows reports for them (left, top, right, bottom), primary first.
LAYOUTS = {
    "one monitor": ((1280, 720), [("A", 1280, 720, 0, 0)], [(0, 0, 1280, 720)]),
    "side by side": ((2560, 720), [("A", 1280, 720, 0, 0), ("B", 1280, 720, 1280, 0)],
                     [(0, 0, 1280, 720), (1280, 0, 2560, 720)]),
    "stacked": ((1280, 1440), [("A", 1280, 720, 0, 0), ("B", 1280, 720, 0, 720)],
                [(0, 0, 1280, 720), (0, 720, 1280, 1440)]),
    "different sizes": ((2240, 720), [("A", 1280, 720, 0, 0), ("B", 960, 540, 1280, 0)],
                        [(0, 0, 1280, 720), (1280, 0, 2240, 540)]),
    "primary not at the left": ((2560, 720), [("A", 1280, 720, 1280, 0), ("B", 1280, 480, 0, 0)],
                                [(0, 0, 1280, 720), (-1280, 0, 0, 480)]),
}

FEW_STARS = struct.pack("<BBi", 1, 0, 400)  # coloured, straight paths
WS_EX_TOPMOST = 0x00000008


class Layout:
    def __init__(self, bed, heads, monitors):
        self.bed = bed
        self.monitors = monitors
        # Windows puts the primary monitor's corner at the origin; X keeps the screen's.
        self.origin = heads[0][3:5]

    def x_rect(self, monitor):
        """A monitor's rectangle in X screen coordinates."""
        left, top, right, bottom = monitor
        return (left + self.origin[0], top + self.origin[1], right + self.origin[0], bottom + self.origin[1])

    def x_centre(self, monitor, dx=0):
        left, top, right, bottom = self.x_rect(monitor)
        return ((left + right) // 2 + dx, (top + bottom) // 2)

    def saver_windows(self):
        return [w for w in self.bed.json("windows") if w["class"] == "TForm1" and w["visible"]]

    def start_saver(self, settings=FEW_STARS):
        primary = self.monitors[0]
        # The pointer rests on the primary monitor, away from where the tests move it.
        self.bed.xdotool("mousemove", *self.x_centre(primary, dx=-200))
        process = self.bed.start(SCR64, "/s", settings=settings)
        wait_until(lambda: len(self.saver_windows()) == len(self.monitors),
                   f"the saver did not open one window per monitor; output: {process.output()}")
        return process

    def settle(self, process):
        """Until two different pictures have been shown and every window has handled what
        was sent to it (among it the move Wine sends when a window appears under the
        pointer)."""
        first = self.bed.shot().data
        wait_until(lambda: self.bed.shot().data != first, "the saver shows no new frames")
        assert self.alive(process)

    def alive(self, process):
        windows = self.saver_windows()
        return len(windows) == len(self.monitors) and all(self.bed.sync(w["hwnd"]) for w in windows) \
            and process.running()

    def flag(self):
        return int(self.bed.driver("flag"))

    def ends(self, process):
        code = process.wait()
        assert code is not None, f"the saver did not close; output: {process.output()}"
        assert self.saver_windows() == []
        assert self.flag() == 0
        return code


@pytest.fixture(scope="module", params=list(LAYOUTS), ids=list(LAYOUTS))
def layout(request, tmp_path_factory):
    for program in (SCR64, DRIVER):
        if not program.exists():
            pytest.skip(f"{program} is missing: build the win64 preset")
    screen, heads, monitors = LAYOUTS[request.param]
    bed = Bed(screen, heads, ROOT / "build/wine/monitors",
              [("HKCU\\Software\\Wine\\X11 Driver", "UseXRandR", "REG_SZ", "N")],
              tmp_path_factory.mktemp("monitors"))
    yield Layout(bed, heads, monitors)
    bed.close()


def test_wine_sees_the_layout(layout):
    seen = layout.bed.json("monitors")
    assert seen["count"] == len(layout.monitors)
    rects = [tuple(m["rect"]) for m in seen["monitors"]]
    assert sorted(rects) == sorted(layout.monitors)
    assert [tuple(m["rect"]) for m in seen["monitors"] if m["primary"]] == [layout.monitors[0]]


def test_every_monitor_is_covered_with_stars_from_its_own_centre(layout):
    assert layout.flag() == 0
    process = layout.start_saver()
    windows = layout.saver_windows()
    assert sorted(tuple(w["rect"]) for w in windows) == sorted(layout.monitors)
    assert all(w["exstyle"] & WS_EX_TOPMOST for w in windows)
    assert layout.flag() == 1
    layout.settle(process)

    # Stars fly straight out of the centre in every direction, so over a few frames
    # their centre of mass is the centre of the monitor they fly on.
    centres = {monitor: [] for monitor in layout.monitors}
    for _ in range(4):
        shot = layout.bed.shot()
        for monitor in layout.monitors:
            seen = shot.region(layout.x_rect(monitor))
            assert seen["white"] == 0, f"the desktop shows on {monitor}"
            assert seen["lit"] > 0, f"no stars on {monitor}"
            centres[monitor].append(seen["centre"])
    for monitor, found in centres.items():
        width, height = monitor[2] - monitor[0], monitor[3] - monitor[1]
        x = sum(c[0] for c in found) / len(found)
        y = sum(c[1] for c in found) / len(found)
        assert abs(x - width / 2) < width * 0.1 and abs(y - height / 2) < height * 0.1, \
            f"stars on {monitor} centre on {x:.0f},{y:.0f}"

    layout.bed.xdotool("key", "Escape")
    assert layout.ends(process) == 0


def test_a_click_on_any_monitor_ends_the_whole_saver(layout):
    for monitor in layout.monitors:
        process = layout.start_saver()
        layout.settle(process)
        assert layout.flag() == 1
        layout.bed.xdotool("mousemove", *layout.x_centre(monitor))
        layout.bed.xdotool("click", 1)
        assert layout.ends(process) == 0, f"clicked on {monitor}"


def test_mouse_moves_on_every_monitor_are_counted_together(layout):
    process = layout.start_saver()
    layout.settle(process)
    # The appearance counted one move; nine more, taking turns on the monitors, make ten.
    for move in range(1, 10):
        monitor = layout.monitors[move % len(layout.monitors)]
        layout.bed.xdotool("mousemove", *layout.x_centre(monitor, dx=10 * move))
        assert layout.alive(process), f"closed after the appearance and {move} moves"
    layout.settle(process)
    assert layout.alive(process), "closed after ten mouse-move events"
    layout.bed.xdotool("mousemove", *layout.x_centre(layout.monitors[-1], dx=-150))
    assert layout.ends(process) == 0


def test_monitors_changed_under_a_running_saver_leave_it_covering_what_wine_shows(layout):
    """RandR changes made while Wine runs do not reach it (no WM_DISPLAYCHANGE, the same
    monitors as before): the saver keeps covering the monitors Wine reports and closes
    as usual."""
    heads = LAYOUTS[[k for k, v in LAYOUTS.items() if v[2] == layout.monitors][0]][1]
    if len(heads) < 2:
        pytest.skip("needs a second monitor to take away")
    watch = layout.bed.start(DRIVER, "displaychange", 3000)
    wait_until(lambda: "ready" in watch.output(), "the watching window did not come up")
    process = layout.start_saver()
    layout.settle(process)
    name, width, height, x, y = heads[1]
    layout.bed.xrandr("--delmonitor", name)
    try:
        assert watch.wait() == 0
        assert '"displaychange": 0' in watch.output()
        seen = sorted(tuple(m["rect"]) for m in layout.bed.json("monitors")["monitors"])
        assert seen == sorted(layout.monitors), "Wine took the change after all"
        assert sorted(tuple(w["rect"]) for w in layout.saver_windows()) == seen
        assert layout.alive(process)
    finally:
        layout.bed.xrandr("--setmonitor", name, f"{width}/{width // 4}x{height}/{height // 4}+{x}+{y}", "none")
    layout.bed.xdotool("key", "Escape")
    assert layout.ends(process) == 0


def test_a_bad_settings_file_shows_one_box_and_every_monitor_stays_covered(layout):
    """The file is read once, by the main window: the other monitors' windows go without
    a star field as it does, black, instead of each showing the error again."""
    if len(layout.monitors) < 2:
        pytest.skip("needs a second monitor")
    too_many = struct.pack("<BBi", 1, 1, 1000001)  # one more than the most a file may ask for

    def boxes(windows):
        return [w for w in windows if w["class"] == "#32770" and w["visible"]]

    process = layout.bed.start(SCR64, "/s", settings=too_many)
    box = wait_until(lambda: boxes(layout.bed.json("windows")), f"no error box; output: {process.output()}")
    assert len(box) == 1 and box[0]["text"] == "Cosmara XE"
    layout.bed.driver("press", box[0]["hwnd"], "OK")

    def after_the_box():
        windows = layout.bed.json("windows")
        covering = [w for w in windows if w["class"] == "TForm1" and w["visible"]]
        return (covering, boxes(windows)) if boxes(windows) or len(covering) == len(layout.monitors) else None
    covering, more = wait_until(after_the_box, "the saver did not cover the monitors after the box")
    assert not more, "a second error box"
    assert sorted(tuple(w["rect"]) for w in covering) == sorted(layout.monitors)
    assert all(layout.bed.sync(w["hwnd"]) for w in covering)
    shot = layout.bed.shot()
    for monitor in layout.monitors:
        seen = shot.region(layout.x_rect(monitor))
        assert seen["white"] == 0 and seen["lit"] == 0, f"{monitor} is not black: {seen}"
    assert not boxes(layout.bed.json("windows")), "a second error box"
    assert layout.flag() == 1

    layout.bed.xdotool("key", "Escape")
    assert layout.ends(process) == 0

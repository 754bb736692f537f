"""Display scaling, on a test bed of its own (winebed.py) whose prefix runs at 144 pixels
per inch (150 %). Wine reports every window as aware of per-monitor scaling there and
stretches nothing, so what can be told apart is which mode asks Windows for what, in
which order against its first window (Wine's trace of the calls), and that the pictures
keep the full size in pixels.
"""
import re
import struct

import pytest

from winebed import DRIVER, ROOT, SCR64, Bed, wait_until

SCREEN = (1920, 1080)
CHAIN = ["user32.SetProcessDpiAwarenessContext", "shcore.SetProcessDpiAwareness", "user32.SetProcessDPIAware"]
TRACED = CHAIN + ["user32.CreateWindowExW"]
CALL = re.compile(r"^([0-9a-f]+):(Call|Ret)  ?([a-z0-9]+\.\w+)\((.*?)\)(?: retval=([0-9a-f]+))?")


@pytest.fixture(scope="module")
def bed(tmp_path_factory):
    for program in (SCR64, DRIVER):
        if not program.exists():
            pytest.skip(f"{program} is missing: build the win64 preset")
    registry = [("HKCU\\Control Panel\\Desktop", "LogPixels", "REG_DWORD", "144"),
                # Traced only when WINEDEBUG asks for +relay.
                ("HKCU\\Software\\Wine\\Debug", "RelayInclude", "REG_SZ", ";".join(TRACED))]
    bed = Bed(SCREEN, [], ROOT / "build/wine/scaling", registry, tmp_path_factory.mktemp("scaling"))
    yield bed
    bed.close()


def host(bed, *geometry):
    """A host window for a preview: its handle and process."""
    process = bed.start(DRIVER, "host", 60, *geometry)
    handle = wait_until(lambda: process.output().split()[:1], "the host did not start")[0]
    return int(handle), process


def traced_calls(log):
    """(function, arguments, return value) in the order the program's main thread called
    them. Wine's own programs, started by the first program of a session, write their
    traces to the same output: only the thread that made the application's window counts."""
    lines = [found.groups() for found in map(CALL.search, log.splitlines()) if found]
    main = [tid for tid, kind, name, args, _ in lines if kind == "Call" and 'L"TApplication"' in args]
    assert main, "the application's window was never made"
    calls, pending = [], {}
    for tid, kind, name, args, retval in lines:
        if tid != main[0]:
            continue
        if kind == "Call":
            pending[name] = len(calls)
            calls.append([name, args, None])
        elif name in pending:
            calls[pending.pop(name)][2] = int(retval, 16)
    return calls


def failed(name, retval):
    # The HRESULT of the shcore call fails when negative; the user32 calls return FALSE.
    return retval >= 0x80000000 if name.startswith("shcore.") else retval == 0


def run_traced(bed, mode):
    settings = struct.pack("<BBi", 1, 1, 100)
    if mode == "saver":
        process = bed.start(SCR64, "/s", settings=settings, debug="+relay")
        window = wait_until(lambda: [w for w in bed.json("windows") if w["class"] == "TForm1"], "no saver")[0]
        bed.driver("sync", window["hwnd"])
        bed.xdotool("key", "Escape")
    elif mode == "preview":
        handle, _ = host(bed, 100, 100, 320, 240, "popup")
        process = bed.start(SCR64, "/p", handle, settings=settings, debug="+relay")
        child = wait_until(lambda: [c for c in bed.json("children", handle) if c["class"] == "TForm2"], "no preview")
        bed.driver("sync", child[0]["hwnd"])
        bed.driver("post", child[0]["hwnd"], 0x0112, 0xF060)
    else:
        process = bed.start(SCR64, settings=settings, debug="+relay")
        window = wait_until(lambda: [w for w in bed.json("windows") if w["class"] == "TForm3"], "no dialog")[0]
        bed.driver("sync", window["hwnd"])
        bed.driver("post", window["hwnd"], 0x0010)  # WM_CLOSE: the caption's close button
    assert process.wait() == 0, process.output()[-2000:]
    return traced_calls(process.output())


@pytest.mark.parametrize("mode", ["saver", "preview"])
def test_saver_and_preview_ask_for_per_monitor_scaling_before_their_first_window(bed, mode):
    calls = run_traced(bed, mode)
    names = [c[0] for c in calls]
    assert "user32.CreateWindowExW" in names, names
    first_window = names.index("user32.CreateWindowExW")
    asked = [c for c in calls if c[0] in CHAIN]
    assert asked, f"no scaling asked for: {names}"
    assert all(names.index(c[0]) < first_window for c in asked), names
    # Newest first, each older one only after the newer one was refused, and no more
    # once one has been granted.
    assert [c[0] for c in asked] == CHAIN[:len(asked)], names
    assert asked[0][1] == "fffffffffffffffc", "per-monitor awareness, version 2"
    for name, args, retval in asked[:-1]:
        assert failed(name, retval), f"{name} was granted, yet an older call followed"
    if len(asked) < len(CHAIN):
        assert not failed(asked[-1][0], asked[-1][2])


def test_the_dialog_never_asks_for_scaling(bed):
    names = [c[0] for c in run_traced(bed, "dialog")]
    assert "user32.CreateWindowExW" in names
    assert not set(names) & set(CHAIN), names


def test_the_saver_picture_has_the_monitor_full_size_in_pixels(bed):
    process = bed.start(SCR64, "/s", settings=struct.pack("<BBi", 1, 0, 600))
    # Judged once the window has settled: once in many runs Wine reported the saver
    # visible at its designed place and size (290, 158, 536 x 343) for a moment before
    # the maximised one.
    window = wait_until(lambda: [w for w in bed.json("windows")
                                 if w["class"] == "TForm1" and w["visible"] and w["rect"] == [0, 0, *SCREEN]],
                        "no saver window covering the monitor")[0]
    assert window["client"] == list(SCREEN)
    # Stars fly straight out to every edge: a picture smaller than the monitor would
    # leave the far edges without any. One that Windows had scaled for 144 pixels per
    # inch would end at two thirds of the screen; 90 % leaves room for where 600 stars
    # happen to be in the shots taken (97 % once failed at 96.2 %).
    right = bottom = 0
    for _ in range(30):
        seen = bed.shot()
        assert seen.region((0, 0, *SCREEN))["white"] == 0, "the desktop shows"
        for y in range(SCREEN[1] - 1, -1, -1):
            start = y * SCREEN[0] * 3
            row = seen.data[start:start + SCREEN[0] * 3]
            if row.count(0) != len(row):
                bottom = max(bottom, y)
                break
        for y in range(SCREEN[1]):
            start = y * SCREEN[0] * 3
            row = seen.data[start:start + SCREEN[0] * 3].rstrip(b"\0")
            right = max(right, (len(row) - 1) // 3)
        if right >= SCREEN[0] * 0.9 and bottom >= SCREEN[1] * 0.9:
            break
    assert right >= SCREEN[0] * 0.9 and bottom >= SCREEN[1] * 0.9, f"stars reach only {right},{bottom}"
    bed.xdotool("key", "Escape")
    assert process.wait() == 0


def test_the_preview_fills_its_host_exactly(bed):
    handle, _ = host(bed, 200, 150, 457, 311, "popup")
    process = bed.start(SCR64, "/p", handle)
    child = wait_until(lambda: [c for c in bed.json("children", handle) if c["class"] == "TForm2"], "no preview")[0]
    assert child["rect"] == [200, 150, 200 + 457, 150 + 311]
    assert child["client"] == [457, 311]
    bed.driver("post", child["hwnd"], 0x0112, 0xF060)
    assert process.wait() == 0

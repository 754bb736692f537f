"""The hack outside the daemon: options, the window it is given, its own window,
signals, loss of the window and of the X server, and both ways of sending frames."""
import ctypes
import os
import platform
import re
import signal
import subprocess
import time
from pathlib import Path

import pytest

from hack_support import BIN, TIMEOUT, Shot, XClient, _ClientMessage, _xlib, require_binary, wait_until
from xproxy import XProxy

USAGE_FIRST_LINE = "Usage: cosmara [options]"


def stars_move(server, window, size):
    """Two pictures of the window a little apart: both show stars, and they differ."""
    first = wait_until(lambda: (lambda s: s if len(s.lit()) > 50 else None)(Shot(server, window)),
                       "no stars appeared")
    assert (first.width, first.height) == size
    time.sleep(0.3)
    second = Shot(server, window)
    assert len(second.lit()) > 50
    assert second.differs_from(first) > 50, "the stars do not move"
    return second


@pytest.mark.parametrize("args, reason", [
    (["--bogus"], 'unknown option "--bogus"'),
    (["-stars"], 'option "-stars" needs a value'),
    (["--stars", "1000001"], "Cannot show 1000001 stars: the number must be from 0 to 1000000"),
    (["-stars", "-1"], "Cannot show -1 stars: the number must be from 0 to 1000000"),
    (["--stars=many"], "Cannot show many stars: the number must be from 0 to 1000000"),
    (["--delay", "soon"], 'delay "soon" must be a number of microseconds from 0 to 10000000'),
    (["--window-id", "0x"], 'window id "0x" is not a window number'),
    (["root"], 'unexpected argument "root"'),
])
def test_a_bad_command_line_gives_a_reason_and_the_usage(args, reason, tmp_path):
    require_binary()
    # No display at all: the command line is judged before any connection.
    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    done = subprocess.run([str(BIN), *args], env=env, cwd=tmp_path, capture_output=True, text=True,
                          timeout=TIMEOUT)
    assert done.returncode == 1
    assert done.stdout == ""
    lines = done.stderr.splitlines()
    assert lines[0] == "cosmara: " + reason
    assert lines[1] == USAGE_FIRST_LINE
    assert list(tmp_path.iterdir()) == []


def test_help_prints_the_usage_and_succeeds(tmp_path):
    require_binary()
    done = subprocess.run([str(BIN), "-help"], cwd=tmp_path, capture_output=True, text=True,
                          timeout=TIMEOUT)
    assert (done.returncode, done.stderr) == (0, "")
    assert done.stdout.splitlines()[0] == USAGE_FIRST_LINE
    for option in ("--root", "--window-id", "--delay", "--stars", "--no-color", "--no-rotate",
                   "--fps", "--no-shm"):
        assert option in done.stdout


def test_no_display_is_a_clear_error(tmp_path):
    require_binary()
    env = dict(os.environ, DISPLAY=":9999")
    done = subprocess.run([str(BIN), "--root"], env=env, cwd=tmp_path, capture_output=True,
                          text=True, timeout=TIMEOUT)
    assert done.returncode == 1
    assert done.stderr == 'cosmara: cannot open display ":9999"\n'


@pytest.mark.parametrize("how", ["window-id decimal", "window-id hex", "window-id before --root",
                                 "XSCREENSAVER_WINDOW"])
@pytest.mark.parametrize("stop", [signal.SIGTERM, signal.SIGINT])
def test_draws_moving_stars_in_the_given_window_until_a_signal(xserver, xclient, hacks, how, stop):
    window = xclient.create_window(400, 300)
    if how == "window-id decimal":
        hack = hacks(["--window-id", str(window)], xserver.env())
    elif how == "window-id hex":
        hack = hacks(["-window-id", hex(window)], xserver.env())
    elif how == "window-id before --root":
        # As in XScreenSaver's own hacks, the window given by its id wins.
        hack = hacks(["--window-id", str(window), "--root"], xserver.env())
    else:
        hack = hacks(["-root"], xserver.env(XSCREENSAVER_WINDOW=hex(window)))
    stars_move(xserver, window, (400, 300))
    # Nothing outside the window: the root around it stays black.
    root = Shot(xserver)
    assert all(x < 400 and y < 300 for x, y in root.lit())
    hack.process.send_signal(stop)
    code, out, err = hack.end(timeout=2)
    assert (code, out, err) == (0, "", "")
    assert list(hack.dir.iterdir()) == [], "it wrote a file in its current directory"


def test_root_without_the_daemon_draws_on_the_root_window(xserver, hacks):
    hack = hacks(["--root", "--stars", "2000"], xserver.env())
    stars_move(xserver, "root", (640, 480))
    hack.process.terminate()
    assert hack.end(timeout=2) == (0, "", "")


def test_an_expose_shows_the_picture_again_at_once_not_after_the_delay(xserver, xclient, hacks):
    window = xclient.create_window(320, 240)
    hack = hacks(["--window-id", str(window), "--delay", "10000000", "--stars", "3000"], xserver.env())
    shown = wait_until(lambda: (lambda s: s if len(s.lit()) > 50 else None)(Shot(xserver, window)),
                       "the first frame did not come")
    # A window over it and gone again: the server fills the uncovered part with the
    # window's black background and tells the hack.
    cover = xclient.create_window(320, 240)
    xclient.destroy(cover)
    started = time.monotonic()
    again = wait_until(lambda: (lambda s: s if s.differs_from(shown) == 0 else None)(Shot(xserver, window)),
                       "the picture did not come back", timeout=5)
    assert time.monotonic() - started < 5
    assert len(again.lit()) > 50
    assert hack.running()


def test_a_signal_cuts_a_long_delay_short(xserver, xclient, hacks):
    window = xclient.create_window(200, 150)
    hack = hacks(["--window-id", str(window), "--delay", "10000000"], xserver.env())
    wait_until(lambda: Shot(xserver, window).lit(), "the first frame did not come")
    started = time.monotonic()
    hack.process.terminate()
    assert hack.end(timeout=5) == (0, "", "")
    assert time.monotonic() - started < 2


def test_the_field_follows_the_given_window_as_it_grows(xserver, xclient, hacks):
    window = xclient.create_window(200, 150)
    hacks(["--window-id", str(window)], xserver.env())
    stars_move(xserver, window, (200, 150))
    xclient.resize(window, 600, 400)

    def spread_over_new_size():
        shot = Shot(xserver, window)
        lit = shot.lit()
        beyond = [p for p in lit if p[0] >= 200 or p[1] >= 150]
        return shot if len(beyond) > 100 else None

    shot = wait_until(spread_over_new_size, "no stars beyond the old size")
    assert (shot.width, shot.height) == (600, 400)
    # Born around the new centre: as many stars left of it as right of it.
    xs = [x for x, _ in shot.lit()]
    assert 250 < sum(xs) / len(xs) < 350


@pytest.mark.parametrize("how", ["destroyed", "server gone"])
def test_losing_the_window_or_the_server_ends_it_with_a_short_message(xserver, xclient, hacks, how):
    window = xclient.create_window(300, 200)
    hack = hacks(["--window-id", str(window), "--delay", "5000"], xserver.env())
    stars_move(xserver, window, (300, 200))
    if how == "destroyed":
        xclient.destroy(window)
        expected = "cosmara: the window it was drawing in is gone\n"
    else:
        # The test's own connection dies too; Xlib would end this process on its next
        # call, so it is abandoned first.
        xclient.display = None
        xserver.stop()
        expected = "cosmara: lost the connection to the X server\n"
    code, out, err = hack.end(timeout=5)
    assert (code, out, err) == (1, "", expected)


def test_a_window_id_that_names_no_window(xserver, hacks):
    hack = hacks(["--window-id", "0x1fffff"], xserver.env())
    assert hack.end() == (1, "", "cosmara: there is no window 0x1fffff\n")


@pytest.mark.parametrize("named, reason", [
    ("soon", 'XSCREENSAVER_WINDOW "soon" is not a window number'),
    ("0", 'XSCREENSAVER_WINDOW "0" is not a window number'),
    ("0x1fffff", "there is no window 0x1fffff"),
])
def test_a_bad_xscreensaver_window_ends_it_with_1_and_one_line(xserver, hacks, named, reason):
    hack = hacks(["--root"], xserver.env(XSCREENSAVER_WINDOW=named))
    assert hack.end() == (1, "", f"cosmara: {reason}\n")


def test_the_manual_page_says_every_failure_ends_with_1_and_a_reason():
    page = (Path(__file__).resolve().parents[2] / "x11/cosmara.6x").read_text()
    status = page.split(".SH EXIT STATUS\n", 1)[1].split("\n.SH ", 1)[0]
    assert "1 for any failure, with a one-line reason on standard error" in status
    for failure in ("no display", "no usable visual", "no such window", "XSCREENSAVER_WINDOW",
                    "an image the X server cannot take"):
        assert failure in status, failure


def own_window(server):
    found = wait_until(lambda: subprocess.run(
        ["xdotool", "search", "--name", "^Cosmara XE$"], env=server.env(), capture_output=True,
        text=True).stdout.split(), "its window did not appear")
    assert len(found) == 1
    return int(found[0])


@pytest.mark.parametrize("ending", ["q", "Escape", "close button"])
def test_own_window_resizes_and_ends_on_q_escape_or_close(xserver, xclient, hacks, ending):
    hack = hacks([], xserver.env())
    window = own_window(xserver)
    stars_move(xserver, window, (640, 480))
    subprocess.run(["xdotool", "windowsize", str(window), "320", "200"], env=xserver.env(), check=True)
    wait_until(lambda: (lambda s: (s.width, s.height) == (320, 200) and len(s.lit()) > 50)(
        Shot(xserver, window)), "the field did not follow the smaller window")
    if ending == "close button":
        xclient.ask_to_close(window)
    else:
        # The window may be gone before xdotool sends the key's release, which
        # xdotool then reports as an error: only the program's end counts.
        subprocess.run(["xdotool", "key", "--window", str(window), ending], env=xserver.env(),
                       capture_output=True)
    assert hack.end(timeout=5) == (0, "", "")


def test_other_keys_do_not_end_its_own_window(xserver, hacks):
    hack = hacks([], xserver.env())
    window = own_window(xserver)
    subprocess.run(["xdotool", "key", "--window", str(window), "a", "space", "Return"],
                   env=xserver.env(), check=True)
    time.sleep(0.5)
    assert hack.running()


def test_a_window_with_an_alpha_byte_gets_opaque_stars(xserver, xclient, hacks):
    window = xclient.create_window_with_alpha(320, 240)
    hack = hacks(["--window-id", str(window)], xserver.env())
    shot = stars_move(xserver, window, (320, 240))
    assert all(value >> 24 == 0xFF for value in shot.pixels), "transparent pixels"
    hack.process.terminate()
    assert hack.end(timeout=2) == (0, "", "")


def test_after_a_resize_and_back_the_next_frame_is_whole_and_opaque(xserver, xclient, hacks):
    # The window goes to another size and back between two frames: the hack makes
    # its shared image anew, as a rule at the address of the one before, and the
    # next frame must clear it whole. The new memory is zero, whose alpha byte is
    # 0: a frame that only erased its stars there would leave the black
    # see-through. (The plain image's memory comes back elsewhere here, so only the
    # shared one shows the fault.)
    window = xclient.create_window_with_alpha(320, 240)
    hack = hacks(["--window-id", str(window), "--stars", "200", "--delay", "400000"], xserver.env())
    before = wait_until(lambda: (lambda s: s if len(s.lit()) > 20 else None)(Shot(xserver, window)),
                        "no stars appeared")
    assert all(value >> 24 == 0xFF for value in before.pixels), "see-through pixels before the resize"
    # Both sizes reach the hack while it waits for its next frame.
    xclient.resize_in_one_go(window, (200, 150), (320, 240))
    after = wait_until(lambda: (lambda s: s if s.differs_from(before) > 20 else None)(Shot(xserver, window)),
                       "no frame came after the resize")
    see_through = sum(1 for value in after.pixels if value >> 24 != 0xFF)
    assert see_through == 0, f"{see_through} see-through pixels after the resize"
    hack.process.terminate()
    assert hack.end(timeout=2) == (0, "", "")


@pytest.mark.parametrize("depth", [8, 16])
def test_a_visual_it_cannot_draw_on_is_refused(make_xserver, hacks, depth):
    server = make_xserver(f"320x240x{depth}")
    hack = hacks(["--root"], server.env())
    code, out, err = hack.end()
    assert (code, out) == (1, "")
    assert err.startswith("cosmara: the window's visual is not TrueColor of depth 24 or 32")
    assert len(err.splitlines()) == 1


@pytest.mark.parametrize("server_args, hack_args, shared", [
    ((), [], True),
    ((), ["--no-shm"], False),
    (("-extension", "MIT-SHM"), [], False),
])
def test_frames_go_through_shared_memory_when_offered_else_through_the_connection(
        make_xserver, hacks, server_args, hack_args, shared):
    server = make_xserver("640x480x24", server_args)
    client = XClient(server)
    try:
        window = client.create_window(320, 240)
        hack = hacks(["--window-id", str(window), *hack_args], server.env())
        stars_move(server, window, (320, 240))
        assert bool(hack.shm_segments()) == shared
        hack.process.terminate()
        assert hack.end(timeout=2) == (0, "", "")
        assert hack.shm_segments() == [], "a shared segment outlived the program"
    finally:
        client.close()


def test_a_remote_connection_falls_back_when_the_server_refuses_the_segment(make_xserver, hacks):
    # Over TCP the server cannot tell whose the segment is and refuses to attach
    # it, as on a real remote display.
    server = make_xserver("640x480x24", ("-listen", "tcp", "-ac"))
    tcp = "localhost" + server.name
    probe = subprocess.run(["xdpyinfo", "-display", tcp], capture_output=True, text=True)
    if probe.returncode != 0:
        pytest.skip("this Xvfb does not listen on TCP")
    hack = hacks(["--root"], server.env(DISPLAY=tcp))
    stars_move(server, "root", (640, 480))
    assert hack.shm_segments() == []
    hack.process.terminate()
    assert hack.end(timeout=2) == (0, "", "")


def test_the_frame_rate_and_its_box_are_opaque_on_a_window_with_an_alpha_byte(xserver, xclient, hacks):
    window = xclient.create_window_with_alpha(400, 300)
    hacks(["--window-id", str(window), "--fps", "--stars", "0"], xserver.env())
    shot = wait_until(lambda: (lambda s: s if s.lit() else None)(Shot(xserver, window)), "no frame rate shown")
    xs = [x for x, _ in shot.lit()]
    ys = [y for _, y in shot.lit()]
    # The text's box: its white letters and the black around them.
    box = [shot.pixels[y * shot.stride + x] for y in range(min(ys), max(ys) + 1)
           for x in range(min(xs), max(xs) + 1)]
    assert all(value >> 24 == 0xFF for value in box), "see-through pixels in the frame rate's box"
    assert all(value >> 24 == 0xFF for value in shot.pixels), "see-through pixels"


def test_fps_draws_the_frame_rate_in_the_lower_left_corner(xserver, xclient, hacks):
    window = xclient.create_window(400, 300)
    hacks(["--window-id", str(window), "--fps", "--stars", "0"], xserver.env())
    # With no stars, only the text is lit: lower left, and it changes as the rate is
    # measured (0.0 first, then about 25).
    first = wait_until(lambda: (lambda s: s if s.lit() else None)(Shot(xserver, window)),
                       "no frame rate shown")
    points = first.lit()
    assert all(x < 200 and y > 250 for x, y in points)
    wait_until(lambda: Shot(xserver, window).differs_from(first) > 0, "the frame rate never changed")


def test_memory_stays_flat(xserver, xclient, hacks):
    window = xclient.create_window(640, 480)
    # A sanitized build keeps freed memory aside for a while to catch late uses;
    # here freed memory is to be given back at once, as in the optimised build.
    hack = hacks(["--window-id", str(window), "--delay", "0", "--fps"],
                 xserver.env(ASAN_OPTIONS="quarantine_size_mb=0"))
    stars_move(xserver, window, (640, 480))

    def resize_back_and_forth(times):
        for size in [(300, 200), (640, 480)] * times:
            xclient.resize(window, *size)
            time.sleep(0.2)

    # The first rounds fill the allocators' caches; after them a lost picture per
    # size change (240 kB or more each time) or a few bytes per frame would show.
    resize_back_and_forth(5)
    time.sleep(1)
    before = hack.rss_kb()
    resize_back_and_forth(10)
    time.sleep(3)
    after = hack.rss_kb()
    assert hack.running()
    assert after - before < 1536, f"resident memory grew from {before} kB to {after} kB"


@pytest.fixture
def proxies():
    made = []

    def make(server, **how):
        made.append(XProxy(server, **how))
        return made[-1]

    yield make
    for proxy in made:
        proxy.close()


@pytest.mark.parametrize("told, hack_args", [
    ({24: (24, 32)}, []),
    ({24: (24, 32)}, ["--no-shm"]),
    ({24: (32, 64)}, ["--no-shm"]),
])
def test_a_server_with_another_image_format_for_its_depth_shows_the_stars_as_drawn(
        xserver, xclient, hacks, proxies, told, hack_args):
    # The program is told that the server keeps 24-bit pixels in 3 bytes, or pads
    # its image rows to 8 bytes; what it sends is turned into Xvfb's own format on
    # the way, as such a server would read it.
    proxy = proxies(xserver, formats=told)
    window = xclient.create_window(321, 240)
    hack = hacks(["--window-id", str(window), "--no-color", *hack_args], proxy.env())
    shot = stars_move(xserver, window, (321, 240))
    assert {shot.at(x, y) for x, y in shot.lit()} == {0xFFFFFF}, "stars of colours never drawn"
    xs = [x for x, _ in shot.lit()]
    assert 120 < sum(xs) / len(xs) < 200, "the field is not around the window's centre"
    hack.process.terminate()
    assert hack.end(timeout=2) == (0, "", "")


def mit_shm_opcode(server):
    listing = subprocess.run(["xdpyinfo", "-queryExtensions", "-display", server.name],
                             capture_output=True, text=True, check=True).stdout
    return int(re.search(r"MIT-SHM\s+\(opcode: (\d+)", listing).group(1))


def test_a_server_lost_while_the_segment_is_being_attached_leaves_no_segment(xserver, hacks, proxies):
    opcode = mit_shm_opcode(xserver)

    def die_at_attach(major, minor):
        if (major, minor) != (opcode, 1):  # X_ShmAttach
            return False
        xserver.stop()
        return True

    proxy = proxies(xserver, on_request=die_at_attach)
    hack = hacks(["--root"], proxy.env())
    assert hack.end() == (1, "", "cosmara: lost the connection to the X server\n")
    left = hack.shm_segments()
    for line in left:
        subprocess.run(["ipcrm", "-m", line.split()[0]], check=False)
    assert left == [], "the shared segment outlived the program and the server"


def send_client_message(client, window, message_type, first_atom):
    event = _ClientMessage()
    event.type = 33  # ClientMessage
    event.window = window
    event.message_type = _xlib.XInternAtom(client.display, message_type, 0)
    event.format = 32
    event.data[0] = _xlib.XInternAtom(client.display, first_atom, 0)
    _xlib.XSendEvent(client.display, window, 0, 0, ctypes.byref(event))
    _xlib.XSync(client.display, 0)


def test_only_the_window_managers_close_message_closes_its_own_window(xserver, xclient, hacks):
    hack = hacks([], xserver.env())
    window = own_window(xserver)
    # The right atom in a message of another kind is not a request to close.
    send_client_message(xclient, window, b"_COSMARA_TEST_MESSAGE", b"WM_DELETE_WINDOW")
    time.sleep(0.5)
    assert hack.running()
    send_client_message(xclient, window, b"WM_PROTOCOLS", b"WM_DELETE_WINDOW")
    assert hack.end(timeout=5) == (0, "", "")


_xlib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
_xlib.XPending.argtypes = [ctypes.c_void_p]
_xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]


def test_its_own_window_is_never_shown_on_a_visual_it_cannot_draw_on(make_xserver, hacks):
    server = make_xserver("320x240x16")
    client = XClient(server)
    try:
        substructure = 1 << 19  # SubstructureNotifyMask
        _xlib.XSelectInput(client.display, _xlib.XDefaultRootWindow(client.display), substructure)
        _xlib.XSync(client.display, 0)
        hack = hacks([], server.env())
        code, out, err = hack.end()
        assert (code, out) == (1, "")
        assert err.startswith("cosmara: the window's visual is not TrueColor of depth 24 or 32")
        _xlib.XSync(client.display, 0)
        event = (ctypes.c_long * 24)()
        kinds = []
        while _xlib.XPending(client.display):
            _xlib.XNextEvent(client.display, event)
            kinds.append(ctypes.cast(event, ctypes.POINTER(ctypes.c_int))[0])
        assert 19 not in kinds, "its window was shown before the visual was checked"  # MapNotify
    finally:
        client.close()


_libc = ctypes.CDLL(None, use_errno=True)
_libc.shmat.restype = ctypes.c_void_p
_libc.shmat.argtypes = [ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
_libc.shmdt.argtypes = [ctypes.c_void_p]


def shared_picture(hack, width, height):
    """The picture in the hack's shared image, as 0xRRGGBB values row by row."""
    segments = wait_until(hack.shm_segments, "no shared segment")
    address = _libc.shmat(int(segments[-1].split()[0]), None, 0o10000)  # SHM_RDONLY
    assert address not in (None, ctypes.c_void_p(-1).value), "cannot read the shared image"
    try:
        pixels = (ctypes.c_uint32 * (width * height)).from_address(address)
        return [value & 0xFFFFFF for value in pixels]
    finally:
        _libc.shmdt(address)


# poll and ppoll: where the hack waits for the next frame or for the server.
WAITING = {"x86_64": {"7", "271"}, "aarch64": {"73"}}.get(platform.machine(), {"7", "271", "73"})


def stopped(pid):
    with open(f"/proc/{pid}/stat") as stat:
        return stat.read().rsplit(")", 1)[1].split()[0] == "T"


def shows_its_picture(server, window, hack, width, height):
    """Stopped while it waits, between two frames or for the server to finish one,
    the hack has sent all it drew: the window then shows exactly its picture. Stops
    that find it drawing are not judged."""
    judged = 0
    for _ in range(40):
        os.kill(hack.pid, signal.SIGSTOP)
        try:
            wait_until(lambda: stopped(hack.pid), "the hack did not stop")
            with open(f"/proc/{hack.pid}/syscall") as call:
                waiting = call.read().split()[0] in WAITING
            if waiting:
                time.sleep(0.05)  # for the server to finish what it was sent
                shot = Shot(server, window)
                picture = shared_picture(hack, width, height)
        finally:
            os.kill(hack.pid, signal.SIGCONT)
        if waiting:
            shown = [shot.at(x, y) for y in range(height) for x in range(width)]
            wrong = sum(1 for a, b in zip(shown, picture) if a != b)
            assert wrong == 0, f"{wrong} pixels of the window differ from the picture drawn"
            judged += 1
            if judged == 6:
                return
        time.sleep(0.07)
    raise AssertionError("the hack was never found waiting")


def test_the_window_shows_every_pixel_the_hack_drew_as_the_window_changes_size(xserver, xclient, hacks):
    # Dense in the small window, sparse in the large ones: sizes off any tile grid.
    window = xclient.create_window(333, 251)
    hack = hacks(["--window-id", str(window), "--stars", "600"], xserver.env())
    stars_move(xserver, window, (333, 251))
    shows_its_picture(xserver, window, hack, 333, 251)
    for width, height in [(150, 97), (601, 433)]:
        xclient.resize(window, width, height)
        wait_until(lambda: Shot(xserver, window).width == width, "the window did not change size")
        time.sleep(0.5)
        shows_its_picture(xserver, window, hack, width, height)

"""The same saver on every desktop this machine can run: each check on each compositor
of compositors.COMPOSITORS where that compositor allows it. One compositor serves all
its checks in turn; the run ends with a table of desktop by check (conftest.py)."""
import signal
import time

import pytest

from compositors import COMPOSITORS, TIMEOUT, wait_for


@pytest.fixture(scope="module", params=list(COMPOSITORS))
def desktop(request):
    kind = COMPOSITORS[request.param]
    missing = kind.missing()
    if missing:
        pytest.skip("not installed (scripts/setup.sh installs them): " + " ".join(missing))
    compositor = kind()
    yield compositor
    compositor.stop()


@pytest.fixture
def running(desktop):
    """The saver, started on the desktop and shown; killed after the check if need be."""
    started = []

    def start(*args, shown=True):
        saver = desktop.saver(list(args))
        started.append(saver)
        first = desktop.outputs()[0]
        if shown:
            assert wait_for(lambda: not saver.running() or len(desktop.shot(first).lit()) > 50), "nothing shown"
        else:
            time.sleep(1)
        assert saver.running(), saver.end()
        return saver

    yield start
    for saver in started:
        saver.kill()


def stars(shot, desktop_shot):
    """Pixels of a strong colour that the desktop alone does not show there: stars."""
    p, q = shot.pixels, desktop_shot.pixels
    return sum(1 for i in range(0, len(p), 3) if max(p[i:i + 3]) - min(p[i:i + 3]) > 100 and p[i:i + 3] != q[i:i + 3])


def shows_desktop(shot, desktop_shot):
    """Nine pixels in ten as the desktop alone shows them (its clock may move)."""
    p, q = shot.pixels, desktop_shot.pixels
    same = sum(1 for i in range(0, len(p), 3) if p[i:i + 3] == q[i:i + 3])
    return same * 10 >= len(p) // 3 * 9


def static_pixels(first, second):
    """Pixels lit alike in two shots taken apart: what is not the moving field."""
    a, b = first.pixels, second.pixels
    return sum(1 for i in range(0, len(a), 3) if a[i:i + 3] == b[i:i + 3] and (a[i] or a[i + 1] or a[i + 2]))


def field_problem(desktop, output):
    """Why the output does not show a field of its own edge to edge, centred on it and
    moving; None when it does."""
    first = desktop.shot(output)
    time.sleep(0.3)
    second = desktop.shot(output)
    if (first.width, first.height) != (output.width, output.height):
        return f"{output}: a shot of {first.width}x{first.height}"
    lit = first.lit()
    if len(lit) < 50:
        return f"{output}: {len(lit)} lit pixels"
    cx = sum(x for x, _ in lit) / len(lit)
    cy = sum(y for _, y in lit) / len(lit)
    if abs(cx - output.width / 2) > output.width * 0.1 or abs(cy - output.height / 2) > output.height * 0.1:
        return f"{output}: the field's centre is at {cx:.0f}, {cy:.0f}"
    if first.pixels == second.pixels:
        return f"{output}: the stars do not move"
    # The desktop, a panel or the shell showing anywhere stays put between shots.
    still = static_pixels(first, second)
    if still > output.width * output.height // 200:
        return f"{output}: {still} pixels stay as they were: something else shows"
    return None


def test_covered(desktop, running):
    """Every output covered edge to edge by a field of its own, centred on it, moving."""
    saver = running()

    def problems():
        return [p for p in (field_problem(desktop, output) for output in desktop.outputs()) if p]

    # A banner the shell showed before the saver may take a few seconds to go.
    found, end = problems(), time.monotonic() + 15
    while found and time.monotonic() < end:
        time.sleep(1)
        found = problems()
    assert not found, found
    saver.process.send_signal(signal.SIGTERM)
    assert saver.end(timeout=2) == (0, "", "")


def test_window(desktop, running):
    """--window shows the stars in one window of its own."""
    first = desktop.outputs()[0]
    alone = desktop.shot(first)
    saver = running("--window", "--stars", "2000", shown=False)
    assert wait_for(lambda: stars(desktop.shot(first), alone) > 50), "no coloured star in the window"
    saver.process.send_signal(signal.SIGTERM)
    assert saver.end(timeout=2) == (0, "", "")


@pytest.mark.parametrize("check", ["key", "button", "touch"])
def test_input_ends_it_with_0(desktop, running, check):
    if check not in desktop.inputs:
        pytest.skip(f"{desktop.name} lets no test give a {check}")
    saver = running()
    desktop.give(check)
    assert saver.end(timeout=5) == (0, "", "")


def test_the_eleventh_motion_ends_it_the_tenth_does_not(desktop, running):
    if "motion" not in desktop.inputs:
        pytest.skip(f"{desktop.name} lets no test move a pointer")
    saver = running()
    pointer = desktop.motions()
    try:
        sent = 0
        while saver.running() and sent < 14:
            pointer.move()
            sent += 1
            time.sleep(0.15)
            if sent == 10:
                assert saver.running(), "the tenth motion ended it"
        # Where a new pointer's first motion only brings it onto the surface, the
        # eleventh motion is the twelfth sent.
        assert sent in (11, 12), f"ended after {sent} motions"
    finally:
        pointer.close()
    assert saver.end(timeout=5) == (0, "", "")


@pytest.mark.parametrize("stop", [signal.SIGTERM, signal.SIGINT], ids=["SIGTERM", "SIGINT"])
def test_a_stop_signal_ends_it_with_0(desktop, running, stop):
    saver = running("--delay", "10000000", shown=False)
    started = time.monotonic()
    saver.process.send_signal(stop)
    assert saver.end(timeout=2) == (0, "", "")
    assert time.monotonic() - started < 1




def test_the_first_picture_is_black(desktop, running):
    """Each output's first commit is all black, before any star: with ten seconds to
    the second frame, every output shows black edge to edge, not the desktop."""
    saver = running("--delay", "10000000", shown=False)
    for output in desktop.outputs():
        shot = desktop.shot(output)
        assert (shot.width, shot.height) == (output.width, output.height)
        lit = len(shot.lit())
        assert lit == 0, f"{output}: {lit} pixels are not black"
    saver.process.send_signal(signal.SIGTERM)
    assert saver.end(timeout=2) == (0, "", "")


IDLE_MISSING = ("cosmara-wayland: the desktop does not say when the user is idle (it offers neither "
                "ext_idle_notifier_v1 nor org_kde_kwin_idle, and no GNOME idle monitor answers on the session "
                "bus)\n")


def test_idle(desktop):
    """--idle 2: the saver shows once the desktop says the user has been idle two
    seconds, a key hides it and it shows again two idle seconds later, until SIGTERM.
    Where the desktop tells no idle, one line and 1, before anything shows."""
    first = desktop.outputs()[0]
    alone = desktop.shot(first)
    saver = desktop.saver(["--idle", "2"])
    try:
        if not desktop.idle:
            assert saver.end() == (1, "", IDLE_MISSING)
            return
        assert wait_for(lambda: stars(desktop.shot(first), alone) > 50, timeout=15), ("never shown", saver.end(0.1))
        if "key" in desktop.inputs:
            desktop.give("key")
            assert wait_for(lambda: shows_desktop(desktop.shot(first), alone), timeout=5), "not hidden after a key"
            assert saver.running(), saver.end()
            assert wait_for(lambda: stars(desktop.shot(first), alone) > 50, timeout=15), "not shown again"
        saver.process.send_signal(signal.SIGTERM)
        assert saver.end(timeout=2) == (0, "", "")
    finally:
        saver.kill()


def test_idle_held_back_by_an_inhibitor(desktop):
    """While a window holds an idle inhibitor (a video playing), the desktop says no
    idle and the saver does not show; once it is gone, idle comes and the saver shows."""
    if not desktop.idle or not desktop.inhibits:
        pytest.skip(f"{desktop.name} lets no test hold an idle inhibitor")
    holder = desktop.hold_idle_inhibitor(8)
    first = desktop.outputs()[0]
    alone = desktop.shot(first)
    saver = desktop.saver(["--idle", "2"])
    try:
        time.sleep(5)
        assert saver.running(), saver.end()
        assert shows_desktop(desktop.shot(first), alone), "shown while idle was inhibited"
        holder.wait(timeout=3 * TIMEOUT)
        assert wait_for(lambda: stars(desktop.shot(first), alone) > 50, timeout=15), "not shown once the inhibitor went"
        saver.process.send_signal(signal.SIGTERM)
        assert saver.end(timeout=2) == (0, "", "")
    finally:
        saver.kill()
        if holder.poll() is None:
            holder.kill()

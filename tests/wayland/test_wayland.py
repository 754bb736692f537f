"""cosmara-wayland on a real headless sway: what it covers, how it ends, how it fails."""
import json
import os
import signal
import subprocess
import tempfile
import time

import pytest

from compositors import TIMEOUT, program, wait_for



def two_outputs(sway):
    sway.output("HEADLESS-1", 640, 480, 0, 0)
    second = sway.add_output(800, 600, 640, 0)
    return [("HEADLESS-1", 640, 480), (second, 800, 600)]


def covered(sway, name, width, height):
    """The output shows a star field edge to edge: no pixel of the background, and stars."""
    shot = sway.shot(name)
    assert (shot.width, shot.height) == (width, height)
    lit = shot.lit()
    background = sum(1 for x, y in lit if shot.at(x, y) == sway.empty)
    # A coloured star may have the background's colour now and then, never a region.
    assert background < 20, f"{name}: {background} pixels of sway's background"
    assert len(lit) > 50, f"{name}: no stars"
    return shot, lit


def centred(lit, width, height):
    cx = sum(x for x, _ in lit) / len(lit)
    cy = sum(y for _, y in lit) / len(lit)
    assert abs(cx - width / 2) < width * 0.1 and abs(cy - height / 2) < height * 0.1, (cx, cy, width, height)


def cosmara_windows(tree):
    found = []

    def walk(node):
        if node.get("app_id") == "cosmara":
            found.append(node)
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            walk(child)

    walk(tree)
    return found


def shell_env(sway, shell):
    """sway's client environment, the saver made to use full-screen windows for "xdg"."""
    return dict(sway.env, COSMARA_WAYLAND_SHELL="xdg") if shell == "xdg" else dict(sway.env)


@pytest.mark.parametrize("shell", ["layer", "xdg"])
def test_covers_every_output_with_a_centred_moving_field(sway, savers, shell):
    outputs = two_outputs(sway)
    env = shell_env(sway, shell)
    saver = savers(sway, [], env)
    time.sleep(1.5)
    assert saver.running(), saver.end()
    for name, width, height in outputs:
        first, lit = covered(sway, name, width, height)
        centred(lit, width, height)
        time.sleep(0.3)
        again, _ = covered(sway, name, width, height)
        assert again.pixels != first.pixels, f"{name}: the stars do not move"
    # The layer shell's overlay surfaces are no windows; the other path makes one
    # full-screen window an output.
    windows = cosmara_windows(sway.tree())
    if shell == "layer":
        assert windows == []
    else:
        assert len(windows) == 2 and all(w["fullscreen_mode"] == 1 for w in windows), windows
    saver.process.send_signal(signal.SIGTERM)
    assert saver.end(timeout=2) == (0, "", "")


def test_on_a_scaled_output_a_star_pixel_is_a_screen_pixel(sway, savers):
    """At scale 2 the buffer has the output's pixels: the smallest stars are single
    pixels on screen. A buffer of the logical size, scaled up by the compositor,
    would show every pixel as a 2 x 2 block."""
    sway.msg("output", "HEADLESS-1", "mode", "1280x960", "position", 0, 0, "scale", 2)
    saver = savers(sway, ["--stars", "2000"], sway.env)
    time.sleep(1.5)
    shot, lit = covered(sway, "HEADLESS-1", 1280, 960)
    centred(lit, 1280, 960)
    on = set(lit)
    single = [(x, y) for x, y in lit
              if not any((x + dx, y + dy) in on for dx in (-1, 0, 1) for dy in (-1, 0, 1) if dx or dy)]
    assert len(single) > 20, f"{len(single)} single-pixel stars"
    saver.process.send_signal(signal.SIGTERM)
    assert saver.end(timeout=2) == (0, "", "")


def test_a_sparse_field_leaves_no_trails(sway, savers):
    """Over 30 s the lit area of 40 stars stays what 40 stars light: a pixel left
    behind by a frame (a buffer erased from the wrong record) would pile up."""
    outputs = two_outputs(sway)
    saver = savers(sway, ["--stars", "40"], sway.env)
    time.sleep(1)
    counts = {name: [] for name, _, _ in outputs}
    end = time.monotonic() + 30
    while time.monotonic() < end:
        for name, _, _ in outputs:
            counts[name].append(len(sway.shot(name).lit()))
        time.sleep(2)
    assert saver.running()
    for name, seen in counts.items():
        # 40 discs of at most 7x7 pixels, some overlapping the edges.
        assert max(seen) <= 40 * 49, (name, seen)
        assert min(seen) > 0, (name, seen)
    saver.process.send_signal(signal.SIGINT)
    assert saver.end(timeout=2) == (0, "", "")


def test_an_output_added_while_it_runs_is_covered_and_one_removed_loses_its_surface(sway, savers):
    sway.output("HEADLESS-1", 640, 480, 0, 0)
    saver = savers(sway, [], sway.env)
    time.sleep(1)
    covered(sway, "HEADLESS-1", 640, 480)
    second = sway.add_output(1024, 600, 640, 0)
    time.sleep(1.5)
    _, lit = covered(sway, second, 1024, 600)
    centred(lit, 1024, 600)
    sway.msg("output", second, "disable")
    time.sleep(0.5)
    assert saver.running(), saver.end()
    sway.msg("output", second, "enable")
    time.sleep(1.5)
    covered(sway, second, 1024, 600)
    first, _ = covered(sway, "HEADLESS-1", 640, 480)
    time.sleep(0.2)
    assert sway.shot("HEADLESS-1").pixels != first.pixels
    saver.process.send_signal(signal.SIGTERM)
    assert saver.end(timeout=2) == (0, "", "")


@pytest.mark.parametrize("how", ["key", "button", "eleventh motion"])
def test_input_ends_it_with_0(sway, savers, how):
    sway.output("HEADLESS-1", 640, 480, 0, 0)
    saver = savers(sway, [], sway.env)
    time.sleep(1)
    assert saver.running()
    if how == "key":
        sway.give("key")
    elif how == "button":
        sway.give("button")
    else:
        sway.give("motion", 10)
        time.sleep(0.5)
        assert saver.running(), "the tenth motion ended it"
        sway.give("motion", 1)
    assert saver.end(timeout=3) == (0, "", "")


@pytest.mark.parametrize("stop", [signal.SIGTERM, signal.SIGINT])
def test_a_stop_signal_ends_it_with_0_at_once(sway, savers, stop):
    sway.output("HEADLESS-1", 640, 480, 0, 0)
    saver = savers(sway, ["--delay", "10000000"], sway.env)
    time.sleep(1)
    started = time.monotonic()
    saver.process.send_signal(stop)
    assert saver.end(timeout=2) == (0, "", "")
    assert time.monotonic() - started < 1


def test_swayidle_starts_it_when_idle(sway, tmp_path):
    """swayidle runs the command through sh; a key ends the program and resumes."""
    sway.output("HEADLESS-1", 640, 480, 0, 0)
    marker = tmp_path / "ended"
    command = f"{program()}; echo $? > {marker}"
    idle = subprocess.Popen(["swayidle", "-w", "timeout", "2", command], env=sway.env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    try:
        # Until then the output shows sway's own background.
        shown = wait_for(lambda: sway.shot("HEADLESS-1").count(sway.empty) < 20, timeout=8 * TIMEOUT / 10)
        assert shown, "nothing drawn after two idle seconds"
        covered(sway, "HEADLESS-1", 640, 480)
        # Ended by a key (the key tests check that one key is enough).
        for _ in range(3):
            sway.give("key")
            if wait_for(marker.exists, timeout=2):
                break
        assert wait_for(lambda: marker.exists() and marker.read_text().strip() == "0"), \
            marker.exists() and marker.read_text()
    finally:
        os.killpg(idle.pid, signal.SIGKILL)
        idle.wait()


def test_window_makes_one_resizable_window(sway, savers):
    sway.output("HEADLESS-1", 640, 480, 0, 0)
    sway.add_output(800, 600, 640, 0)
    saver = savers(sway, ["--window", "--stars", "300"], sway.env)
    windows = wait_for(lambda: cosmara_windows(sway.tree()))
    assert len(windows) == 1 and windows[0]["fullscreen_mode"] == 0, windows
    # sway tiles it over its whole workspace; a new size reaches the field.
    sway.msg("output", "HEADLESS-1", "mode", "800x600", "position", 0, 0)
    time.sleep(1)
    assert saver.running()
    shot = sway.shot("HEADLESS-1")
    assert len(shot.lit()) > 50
    saver.process.send_signal(signal.SIGTERM)
    assert saver.end(timeout=2) == (0, "", "")


def refused(args, env):
    result = subprocess.run([str(program())] + args, env=env, capture_output=True, text=True, timeout=TIMEOUT)
    return result.returncode, result.stdout, result.stderr


def test_no_compositor_gives_one_line_and_1():
    with tempfile.TemporaryDirectory() as empty:
        env = dict(os.environ, XDG_RUNTIME_DIR=empty, WAYLAND_DISPLAY="wayland-9")
        code, out, err = refused([], env)
    assert (code, out) == (1, "")
    assert err == 'cosmara-wayland: cannot connect to a Wayland compositor at "wayland-9"\n'


@pytest.mark.parametrize("args, reason", [
    (["--bogus"], 'unknown option "--bogus"'),
    (["--root"], 'unknown option "--root"'),
    (["--stars", "1000001"], "Cannot show 1000001 stars: the number must be from 0 to 1000000"),
    (["--delay", "x"], 'delay "x" must be a number of microseconds from 0 to 10000000'),
])
def test_a_bad_option_gives_its_reason_and_1(args, reason):
    code, out, err = refused(args, dict(os.environ))
    assert (code, out) == (1, "")
    first, usage = err.split("\n", 1)
    assert first == "cosmara-wayland: " + reason
    assert usage.startswith("Usage: cosmara-wayland [options]\n")


def test_help_lists_its_options():
    code, out, err = refused(["--help"], dict(os.environ))
    assert (code, err) == (0, "")
    for option in ["--window", "--delay", "--stars", "--color, --no-color", "--rotate, --no-rotate", "--fps",
                   "--help"]:
        assert "  " + option in out
    assert "--root" not in out and "--shm" not in out


@pytest.mark.parametrize("shell", ["layer", "xdg"])
def test_an_output_too_large_for_shared_memory_gives_one_line_and_1(sway, shell):
    """An output of 4000 x 2000 pixels at scale 0.1 is 40000 x 20000 logical pixels:
    a buffer of 3.2 GB, past the 2 GiB wl_shm can share. Said in one line at once,
    before any buffer is made."""
    sway.msg("output", "HEADLESS-1", "mode", "4000x2000", "position", 0, 0, "scale", "0.1")
    env = shell_env(sway, shell)
    code, out, err = refused([], env)
    assert (code, out) == (1, "")
    assert err == ("cosmara-wayland: cannot draw on a surface of 40000 x 20000 pixels: its buffer would need "
                   "3200000000 bytes, and wl_shm shares at most 2147483647\n")


def test_the_desktops_own_idle_timeout_still_comes_while_it_shows(sway, savers, tmp_path):
    """--idle holds no idle inhibitor and makes no input: a longer timeout of the
    desktop's own (a locker's, a blanker's) still fires while the stars show."""
    sway.output("HEADLESS-1", 640, 480, 0, 0)
    marker = tmp_path / "desktop-idle"
    saver = savers(sway, ["--idle", "1"])
    idle = subprocess.Popen(["swayidle", "-w", "timeout", "4", f"touch {marker}"], env=sway.env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    try:
        assert wait_for(lambda: sway.shot("HEADLESS-1").count(sway.empty) < 1000, timeout=5), "never shown"
        assert wait_for(marker.exists, timeout=10), "the desktop's own timeout did not fire"
        assert saver.running(), saver.end()
        assert sway.shot("HEADLESS-1").count(sway.empty) < 1000, "the saver went"
    finally:
        os.killpg(idle.pid, signal.SIGKILL)
        idle.wait()
    saver.process.send_signal(signal.SIGTERM)
    assert saver.end(timeout=2) == (0, "", "")


def test_a_surface_the_compositor_does_not_show_gets_no_frames(sway, savers):
    """Frames follow the compositor's frame callbacks, with no timer of their own: a
    full-screen window on a workspace out of sight draws nothing (no frame rate is
    told) until it shows again. sway 1.7's headless outputs cannot be powered down
    (`output * dpms off` fails to commit there); a hidden workspace stops the frame
    callbacks as a dark output does."""
    sway.output("HEADLESS-1", 640, 480, 0, 0)
    saver = savers(sway, ["--fps"], dict(sway.env, COSMARA_WAYLAND_SHELL="xdg"))
    assert wait_for(lambda: saver.output()[1].count("FPS") >= 1, timeout=5)
    sway.msg("workspace", "2")
    time.sleep(1.5)
    hidden = saver.output()[1].count("FPS")
    time.sleep(3)
    assert saver.output()[1].count("FPS") == hidden, "frames drawn while out of sight"
    sway.msg("workspace", "1")
    assert wait_for(lambda: saver.output()[1].count("FPS") > hidden, timeout=5), "no frames once shown again"
    saver.process.send_signal(signal.SIGTERM)
    assert saver.end(timeout=2)[0] == 0


def buffers(log):
    """The sizes of the wl_shm buffers a program made, in order, from its
    WAYLAND_DEBUG log."""
    sizes = []
    for line in log.splitlines():
        if ".create_buffer(new id wl_buffer@" in line:
            fields = line.split("(", 1)[1].split(",")
            sizes.append((int(fields[2]), int(fields[3])))
    return sizes


def traced(sway, savers, args, env=None):
    """The saver with libwayland's trace of every request on its standard error."""
    return savers(sway, args, dict(env or sway.env, WAYLAND_DEBUG="1"))


@pytest.mark.parametrize("mode, before, after", [("1920x1080", 3, 1), ("1025x767", 2, 1), ("1280x960", 1, 2)])
def test_a_scale_changed_while_it_shows_makes_no_buffer_larger_than_the_output(sway, savers, mode, before, after):
    """The layer surface's new size and the output's new scale come in separate
    events: a buffer made from the one before the other arrives would have the old
    scale's pixels (3840 x 2160 at 3 going to 1 made two of 11520 x 6480)."""
    width, height = map(int, mode.split("x"))
    sway.msg("output", "HEADLESS-1", "mode", mode, "position", 0, 0, "scale", before)
    saver = traced(sway, savers, [])
    time.sleep(1)
    sway.msg("output", "HEADLESS-1", "scale", after)
    time.sleep(1)
    assert saver.running(), saver.end()
    saver.process.send_signal(signal.SIGTERM)
    code, _, log = saver.end(timeout=2)
    assert code == 0
    made = buffers(log)
    assert made, "no buffer made"
    assert all(w <= width and h <= height for w, h in made), made
    # The last pair has the output's pixels at its new scale.
    assert made[-1] == (width // after * after, height // after * after), made


@pytest.mark.parametrize("setting, size", [(["transform", "90"], (480, 640)), (["scale", "1.5"], None)])
def test_the_first_full_screen_window_has_its_outputs_size(sway, savers, setting, size):
    """sway gives a full-screen window its size only once it holds a buffer: the
    first buffer takes the output's logical size, which a rotation turns and a
    fractional scale (told by xdg-output) sets, so no second size follows."""
    sway.msg("output", "HEADLESS-1", "mode", "640x480" if size else "1280x957", "position", 0, 0, *setting)
    saver = traced(sway, savers, [], dict(sway.env, COSMARA_WAYLAND_SHELL="xdg"))
    time.sleep(1.5)
    assert saver.running(), saver.end()
    logical = json.loads(sway.msg("-r", type_="get_outputs"))[0]["rect"]
    saver.process.send_signal(signal.SIGTERM)
    code, _, log = saver.end(timeout=2)
    assert code == 0
    made = buffers(log)
    # sway 1.7 offers no fractional scales: a window at 1.5 draws at 2.
    scale = 1 if size else 2
    assert set(made) == {(logical["width"] * scale, logical["height"] * scale)}, (made, logical)
    if size:
        assert (logical["width"], logical["height"]) == size


@pytest.mark.parametrize("shell", ["layer", "xdg"])
def test_an_output_of_no_size_gets_nothing_and_the_others_go_on(sway, savers, shell):
    """1 x 1 pixels at scale 2 is an output of 0 x 0 logical pixels: no surface on it
    can hold a buffer, and the program goes on covering the rest."""
    outputs = two_outputs(sway)
    env = shell_env(sway, shell)
    saver = savers(sway, [], env)
    time.sleep(1)
    sway.msg("output", outputs[1][0], "mode", "1x1", "scale", 2)
    time.sleep(1)
    assert saver.running(), saver.end()
    first, _ = covered(sway, *outputs[0])
    time.sleep(0.3)
    assert sway.shot(outputs[0][0]).pixels != first.pixels, "the stars stopped"
    # And one that starts with such an output.
    late = savers(sway, [], env)
    time.sleep(1.5)
    assert late.running(), late.end()
    late.process.send_signal(signal.SIGTERM)
    assert late.end(timeout=2) == (0, "", "")
    # Given a size again, the output is covered again.
    sway.msg("output", outputs[1][0], "mode", "800x600", "scale", 1)
    time.sleep(1.5)
    covered(sway, *outputs[1])
    saver.process.send_signal(signal.SIGTERM)
    assert saver.end(timeout=2) == (0, "", "")

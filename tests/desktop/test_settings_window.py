"""The settings window as a person uses it, on sway, GNOME Shell and phoc at a phone's
size: every control found by its role and name, every change checked in the saved file
and in the preview's pixels, and the faults of a bad file and an unwritable folder."""
import os
import subprocess
import time

import pytest

from conftest import PHONE, TIMEOUT, wait_for, write_settings
from preview_pixels import coloured, lit, preview_of

DEFAULT_TEXT = "colored=true\nrotating=true\nstars=5000\nidle-minutes=5\n"


def body(text):
    """The file without its comment lines."""
    return "".join(line + "\n" for line in (text or "").splitlines() if not line.startswith("#"))


def preview(window):
    found = wait_for(lambda: preview_of(window.shot()), timeout=TIMEOUT)
    assert found, "no preview on the screen"
    return found


def saved_when(window, expected):
    return wait_for(lambda: body(window.saved()) == expected, timeout=TIMEOUT)


# Role and accessible name of every control of the settings page; the idle switch
# appears only where a user service manager answers (test_idle_switch).
CONTROLS = [("image", "Preview"), ("check box", "Activate color"), ("check box", "Activate rotation"),
            ("slider", "Stars:"), ("label", "5000"), ("push button", "Try it"),
            ("spin button", "Minutes idle before it starts"), ("page tab", "Settings"), ("page tab", "About")]


def test_every_control_has_its_role_and_name_and_fits_the_phone(window, desktop):
    w = window()
    for role, name in CONTROLS:
        found = w.find(role, name)
        assert "sensitive" in found["states"], (role, name)
        if desktop.kind != "gnome-shell":  # only there the window is not the phone's size
            x, y, width, height = found["extents"]
            assert 0 <= x and x + width <= PHONE[0] and width > 0 and height > 0, (role, name, found["extents"])
    # Nothing was saved by looking.
    assert w.saved() is None


def test_the_preview_moves_in_colour_by_default(window):
    w = window()
    first = preview(w)
    assert first.width >= 300 and first.height >= 190, (first.width, first.height)
    time.sleep(0.2)
    second = preview(w)
    assert first.pixels != second.pixels, "the stars do not move"
    assert len(coloured(lit(second))) > 100


def test_colour_off_is_saved_and_the_preview_turns_white(window):
    w = window()
    answer = w.act("check box", "Activate color", "toggle")
    assert saved_when(w, DEFAULT_TEXT.replace("colored=true", "colored=false")), w.saved()
    assert "checked" not in w.find("check box", "Activate color")["states"], answer
    # Stars born coloured keep their colour until they are born again: a second or so.
    assert wait_for(lambda: (lambda p: len(p) > 100 and not coloured(p))(lit(preview(w))), timeout=TIMEOUT)
    w.act("check box", "Activate color", "toggle")
    assert saved_when(w, DEFAULT_TEXT)
    assert wait_for(lambda: len(coloured(lit(preview(w)))) > 100)


def test_rotation_off_is_saved(window):
    w = window()
    w.act("check box", "Activate rotation", "toggle")
    assert saved_when(w, DEFAULT_TEXT.replace("rotating=true", "rotating=false")), w.saved()
    before = preview(w)
    time.sleep(0.2)
    assert preview(w).pixels != before.pixels, "the stars stopped"


def test_few_stars_at_the_slider_minimum(window):
    w = window()
    many = len(lit(preview(w)))
    assert w.value("slider", "Stars:", set=10) == 10
    assert saved_when(w, DEFAULT_TEXT.replace("stars=5000", "stars=10")), w.saved()
    w.find("label", "10")
    # Ten stars near the edge are large discs: a few hundred pixels, against thousands.
    few = wait_for(lambda: (lambda n: n if n * 8 < many else 0)(len(lit(preview(w)))), timeout=TIMEOUT)
    assert few, f"{len(lit(preview(w)))} lit pixels at 10 stars, {many} at 5000"


def test_the_idle_delay_is_saved(window):
    w = window()
    assert w.value("spin button", "Minutes idle before it starts", set=12) == 12
    assert saved_when(w, DEFAULT_TEXT.replace("idle-minutes=5", "idle-minutes=12")), w.saved()


def test_a_saved_count_outside_the_slider_is_kept_and_shown(window, config):
    write_settings(config, "stars=20000\n")
    w = window()
    w.find("label", "20000")
    assert w.value("slider", "Stars:") == 10000
    # Another change keeps the count as it is.
    w.act("check box", "Activate rotation", "toggle")
    assert saved_when(w, "colored=true\nrotating=false\nstars=20000\nidle-minutes=5\n"), w.saved()


def test_a_bad_file_is_named_used_as_defaults_and_left_until_a_change(window, config):
    bad = "colored=false\nstars=lots\n"
    write_settings(config, bad)
    w = window()
    problem = w.find("list item", "The settings file *")
    assert "line 2 (\"stars=lots\")" in problem["name"] and "defaults" in problem["name"], problem
    assert "checked" in w.find("check box", "Activate color")["states"]  # the default, not the file's
    w.find("label", "5000")
    time.sleep(1)
    assert w.saved() == bad
    w.act("check box", "Activate rotation", "toggle")
    assert saved_when(w, DEFAULT_TEXT.replace("rotating=true", "rotating=false")), w.saved()
    assert wait_for(lambda: w.missing("list item", "The settings file *"))


def test_an_unwritable_folder_is_said_and_loses_nothing(window, config):
    folder = config / "cosmara"
    folder.mkdir()
    kept = "colored=true\nrotating=true\nstars=300\nidle-minutes=5\n"
    (folder / "settings").write_text(kept)
    os.chmod(folder, 0o555)  # root's, and the window runs as nobody
    w = window()
    w.act("check box", "Activate color", "toggle")
    problem = w.find("list item", "Cannot save the settings in *")
    assert "Permission denied" in problem["name"], problem
    assert (folder / "settings").read_text() == kept
    assert sorted(p.name for p in folder.iterdir()) == ["settings"]
    # The choice still applies to the preview.
    assert wait_for(lambda: (lambda p: len(p) > 10 and not coloured(p))(lit(preview(w))), timeout=TIMEOUT)


def test_the_window_speaks_the_desktops_language(window):
    if "fr_FR.utf8" not in subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout:
        pytest.skip("no French locale here (scripts/desktop-test.sh makes it)")
    w = window({"LANGUAGE": "fr", "LANG": "fr_FR.UTF-8"})
    w.find("check box", "Activer la couleur")
    w.find("slider", "Étoiles :")
    w.find("list item", "Un champ d'étoiles pour votre écran.")
    w.find("image", "Über Cosmara XE")  # the German flag of the About page


def test_the_about_page_has_every_language_and_the_contact(window):
    w = window()
    for line in ["A field of stars for your screen.", "Un campo de estrelas para a túa pantalla.",
                 "¡Buen viaje entre las estrellas!", "Ein Sternenfeld für Ihren Bildschirm.",
                 "Um campo de estrelas para o seu ecrã.", "Cosmara Workshop © 2024", "cosmara@example.com"]:
        w.find(None, line)
    for title in ["About Cosmara XE", "Acerca de Cosmara XE", "Sur Cosmara XE", "Circa Cosmara XE",
                  "Sobre Cosmara XE"]:
        w.find("image", title)


def test_without_a_user_service_manager_it_says_what_to_write(window):
    w = window()
    w.find("label", "exec cosmara-wayland --when-idle")
    assert w.missing("check box", "Start when idle")


def test_try_it_shows_the_saver_until_a_key(window, desktop):
    if "key" not in desktop.inputs and desktop.kind == "gnome-shell":
        pytest.skip("no key input here")
    w = window()
    w.act("push button", "Try it", "click")
    output = desktop.outputs()[0]
    covered = wait_for(lambda: (lambda s: len(s.lit()) < s.width * s.height // 3)(desktop.shot(output)),
                       timeout=TIMEOUT)
    assert covered, "the saver did not cover the output"
    def saver():
        return subprocess.run(["pgrep", "-P", str(w.process.pid), "cosmara-wayland"], capture_output=True,
                              text=True).stdout.split()
    assert saver(), "the window started no cosmara-wayland"
    desktop.give("key") if desktop.kind == "gnome-shell" else desktop.run(["wtype", "-s", "300", "x"])
    assert wait_for(lambda: not saver())


def test_keyboard_alone_changes_every_setting(window, desktop):
    if desktop.kind == "gnome-shell":
        pytest.skip("keys are typed with wtype, through the wlroots virtual keyboard")
    w = window()
    keys = lambda *args: desktop.run(["wtype", "-s", "300"] + list(args), check=True)  # noqa: E731
    # The first row has the focus; space flips its switch, Down reaches the next row.
    keys("-k", "space")
    assert saved_when(w, DEFAULT_TEXT.replace("colored=true", "colored=false")), w.saved()
    keys("-k", "Down", "-k", "space")
    assert saved_when(w, "colored=false\nrotating=false\nstars=5000\nidle-minutes=5\n"), w.saved()
    # Tab leaves the rows for the slider; Home takes it to its lowest count.
    keys("-k", "Down", "-k", "Tab", "-k", "Home")
    assert saved_when(w, "colored=false\nrotating=false\nstars=10\nidle-minutes=5\n"), w.saved()


def test_a_running_idle_saver_shows_a_change_at_its_next_showing(window, desktop):
    if desktop.kind != "sway":
        pytest.skip("one desktop is enough: the saver's own tests cover idle on the others")
    w = window()
    saver = desktop.saver(["--idle", "2"], env=w.env)
    try:
        output = desktop.outputs()[0]

        def showing():
            shot = desktop.shot(output)
            pixels = lit(shot)
            return pixels if 100 < len(pixels) < shot.width * shot.height // 3 else None

        first = wait_for(showing, timeout=3 * TIMEOUT)
        assert first and coloured(first), "the saver did not show, in colour, when idle"
        # A key ends this showing; colour goes off before the next one.
        desktop.run(["wtype", "-s", "300", "x"])
        assert wait_for(lambda: not showing())
        w.act("check box", "Activate color", "toggle")
        assert saved_when(w, DEFAULT_TEXT.replace("colored=true", "colored=false"))
        second = wait_for(showing, timeout=3 * TIMEOUT)
        assert second and not coloured(second), "the next showing is not white only"
        assert saver.running()
    finally:
        saver.kill()

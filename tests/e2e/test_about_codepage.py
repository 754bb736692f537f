"""The About text on a Windows whose ANSI code page is not 1252. Its texts are
Windows-1252 bytes, so the German title word and the accented credit lines must read the
same whatever code page the system gives programs. Wine takes a program's code pages from
the locale it is started in: a Russian one gives 1251, where 0xDC is a Cyrillic letter
instead of U with diaeresis."""
import os
import subprocess

import pytest

from conftest import SCR64, Driver, settings_file, wait_until, xdotool
from test_dialog import CAPTIONS, DIALOG, TITLE, Dialog

RUSSIAN = "ru_RU.UTF-8"
# The flags of the languages with letters beyond ASCII: Galician, Spanish, French, German
# and Portuguese. The maker's line under every one has the copyright sign.
ACCENTED = [1, 2, 3, 4, 6]


@pytest.fixture(scope="module")
def russian(tmp_path_factory):
    """The environment of a program on a Russian system. The locale is made here, in a
    folder of the test's own, with localedef from Debian's locales package."""
    folder = tmp_path_factory.mktemp("locales")
    made = subprocess.run(["localedef", "-i", "ru_RU", "-f", "UTF-8", str(folder / RUSSIAN)],
                          capture_output=True, text=True, timeout=120)
    assert (folder / RUSSIAN).is_dir(), f"localedef made no {RUSSIAN}: {made.stderr.strip()}"
    env = dict(os.environ, LOCPATH=str(folder), LC_ALL=RUSSIAN)
    pages = Driver(env).json("codepages")
    assert pages["ansi"] == 1251, f"Wine did not take the code page from {RUSSIAN}: {pages}"
    assert Driver().json("codepages")["ansi"] == 1252, "the session itself is not on code page 1252"
    return env


def steady(opened):
    """The preview picture once two in a row are the same: with no stars, the text alone."""
    pictures = [opened.picture()]

    def settled():
        pictures.append(opened.picture())
        return pictures[-1] == pictures[-2]

    wait_until(settled, "the preview picture did not settle")
    return pictures[-1]


def about_texts(driver, launch, tmp_path, env):
    """The caption and the preview picture (the About text alone: no stars) with each
    accented language's flag down, from a dialog started in `env`."""
    process = launch(SCR64, settings=settings_file(1, 1, 0), env=env)
    window = driver.find(DIALOG)
    assert window, f"no settings dialog appeared; output: {process.output()}"
    opened = Dialog(driver, process, window, tmp_path)
    opened.settle()
    shown = []
    for index in ACCENTED:
        flag = opened.flags[index]
        opened.click(flag)
        # The flag is read by a message to the dialog: it answers once the click's
        # handler, which sets the caption and paints the text, has returned.
        wait_until(lambda: opened.checked(flag), f"flag {index} did not go down")
        shown.append((opened.caption(), steady(opened)))
    xdotool("key", "Escape")
    assert opened.closes() == 0
    return shown


def test_the_about_text_reads_the_same_on_code_page_1251(driver, launch, tmp_path, russian):
    on_1252 = about_texts(driver, launch, tmp_path, None)
    on_1251 = about_texts(driver, launch, tmp_path, russian)
    expected = [CAPTIONS[index] + TITLE for index in ACCENTED]
    assert [caption for caption, _ in on_1252] == expected
    assert [caption for caption, _ in on_1251] == expected, "the title word"
    for (caption, wanted), (_, shown) in zip(on_1252, on_1251):
        assert shown == wanted, f"the About text of {caption!r} differs on code page 1251"

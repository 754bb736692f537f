"""Where the settings file is when Windows starts the saver the way it starts an installed
one: with the Windows folder or a system folder as the current directory, where an
ordinary user may not write. There the file is the user's own, in the roaming
application-data folder under "Cosmara XE"; a file an administrator saved in the system
folder is read until the user's exists. Everywhere else the file stays in the current
directory. The prefix is the session's, so every test leaves its folders as it found
them: without any Cosmara file."""
import os
import shutil
from pathlib import Path

import pytest

from conftest import SCR64, SCREEN, settings_file, wait_until, xdotool
from test_dialog import DIALOG, TITLE, Dialog

PIXELS = SCREEN[0] * SCREEN[1]
# The system folders as the prefix has them, below drive_c.
SYSTEM_FOLDERS = ["windows/system32", "windows", "windows/syswow64"]


class Place:
    """The prefix's folders that the settings may live in."""

    def __init__(self):
        drive = Path(os.environ["WINEPREFIX"]) / "drive_c"
        roaming = [p for p in drive.glob("users/*/AppData/Roaming") if p.parts[-3] != "Public"]
        assert len(roaming) == 1, f"expected one user's roaming folder, found {roaming}"
        self.drive = drive
        self.roaming = roaming[0]
        self.folder = self.roaming / "Cosmara XE"
        self.file = self.folder / "Cosmara.ini"
        self.system = drive / "windows/system32"

    def windows(self, path):
        """The prefix's drive C as Windows names it."""
        return "C:\\" + str(Path(path).relative_to(self.drive)).replace("/", "\\")

    def clean(self):
        if self.folder.is_dir() and not self.folder.is_symlink():
            shutil.rmtree(self.folder)
        else:
            self.folder.unlink(missing_ok=True)
        for folder in SYSTEM_FOLDERS:
            for name in ("Cosmara.ini", "Cosmara.ini.tmp"):
                (self.drive / folder / name).unlink(missing_ok=True)

    def leftovers(self):
        """Cosmara files in the system folders."""
        return [str(p) for folder in SYSTEM_FOLDERS for p in (self.drive / folder).glob("Cosmara.ini*")]


@pytest.fixture
def place(wine_session):
    found = Place()
    found.clean()
    yield found
    found.clean()


def open_dialog(driver, launch, cwd, tmp_path):
    process = launch(SCR64, cwd=cwd)
    window = driver.find(DIALOG)
    assert window, f"no settings dialog appeared; output: {process.output()}"
    opened = Dialog(driver, process, window, tmp_path)
    opened.settle()
    return opened


@pytest.mark.parametrize("folder", SYSTEM_FOLDERS, ids=lambda f: f.split("/")[-1])
def test_ok_in_a_system_folder_writes_the_users_file_only(driver, launch, place, tmp_path, folder):
    where = place.drive / folder
    if not where.is_dir():
        pytest.skip(f"this prefix has no {folder}")
    opened = open_dialog(driver, launch, where, tmp_path)
    opened.click(opened.color)
    wait_until(lambda: not opened.checked(opened.color), "the colour box did not follow the click")
    opened.click(opened.ok)
    assert opened.closes() == 0
    assert place.file.read_bytes() == settings_file(0, 1, 5000)
    assert sorted(p.name for p in place.folder.iterdir()) == ["Cosmara.ini"], "a temporary file was left"
    assert place.leftovers() == []


def frames(driver, count):
    shots = [driver.screen()]
    while len(shots) < count:
        shots.append(wait_until(lambda: (s := driver.screen())["hash"] != shots[-1]["hash"] and s,
                                "the saver shows no new frames"))
    return shots


# The user's file, the system folder's file, and whether the saver then shows colours.
SAVER_READS = [
    (settings_file(0, 1, 3000), None, False),
    (None, settings_file(0, 1, 3000), False),
    (settings_file(1, 1, 3000), settings_file(0, 1, 3000), True),
]


@pytest.mark.parametrize("users, systems, coloured", SAVER_READS,
                         ids=["users-file", "system-folders-file-without-the-users", "users-file-first"])
def test_the_saver_in_the_system_folder_reads_the_users_file(driver, launch, place, users, systems, coloured):
    if users is not None:
        place.folder.mkdir()
        place.file.write_bytes(users)
    if systems is not None:
        (place.system / "Cosmara.ini").write_bytes(systems)
    process = launch(SCR64, "/s", cwd=place.system)
    assert driver.find("TForm1"), f"no saver window appeared; output: {process.output()}"
    shots = frames(driver, 4)
    assert all(s["white"] + s["other"] > 0 for s in shots), "no stars"
    assert any(s["other"] > 0 for s in shots) == coloured, "the colour mode is not the file's"
    xdotool("key", "Escape")
    assert process.wait() == 0
    # Reading writes nothing, neither here nor there.
    assert (place.file.read_bytes() if place.file.exists() else None) == users
    assert ((place.system / "Cosmara.ini").read_bytes() if systems else place.leftovers()) == (systems or [])


def test_the_system_folders_file_is_read_until_the_users_is_saved(driver, launch, place, tmp_path):
    systems = settings_file(0, 0, 300)
    (place.system / "Cosmara.ini").write_bytes(systems)
    opened = open_dialog(driver, launch, place.system, tmp_path)
    assert (opened.checked(opened.color), opened.checked(opened.rotation), opened.position()) == (False, False, 300)
    opened.click(opened.ok)
    assert opened.closes() == 0
    assert place.file.read_bytes() == systems
    assert (place.system / "Cosmara.ini").read_bytes() == systems, "the administrator's file changed"


def test_a_users_folder_that_cannot_be_made_gives_the_usual_error_and_loses_nothing(driver, launch, place,
                                                                                    tmp_path):
    place.folder.write_bytes(b"a file where the folder would be")
    opened = open_dialog(driver, launch, place.system, tmp_path)
    opened.click(opened.ok)
    box = driver.find("#32770")
    assert box, "no error box"
    assert box["text"] == TITLE
    message = " ".join(c["text"] for c in driver.children(box["hwnd"]) if c["class"] == "Static" and c["text"])
    expected = f'Cannot create file "{place.windows(place.file)}". '
    assert expected.lower() in message.lower(), message
    assert not message.endswith('". '), f"no reason given: {message}"
    xdotool("key", "Return")
    assert driver.gone("#32770")
    assert opened.process.running() and driver.sync(opened.hwnd), "the dialog went away with the error"
    opened.click(opened.cancel)
    assert opened.closes() == 0
    assert place.folder.read_bytes() == b"a file where the folder would be"
    assert place.leftovers() == []


def test_anywhere_else_the_file_stays_in_the_current_directory(driver, launch, place, tmp_path):
    # A folder inside the system folder is not the system folder.
    inside = place.system / "cosmara-test"
    inside.mkdir(exist_ok=True)
    try:
        for where in (tmp_path, inside):
            opened = open_dialog(driver, launch, where, tmp_path)
            opened.click(opened.ok)
            assert opened.closes() == 0
            assert (where / "Cosmara.ini").read_bytes() == settings_file(1, 1, 5000)
            assert not place.folder.exists(), "the user's folder was made"
    finally:
        shutil.rmtree(inside)

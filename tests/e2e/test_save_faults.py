"""OK in the settings dialog when Cosmara.ini cannot be written: the error box comes, the
dialog stays usable, Cancel still ends the program with 0, and the folder holds exactly
what it held before: the old file byte for byte, and no temporary file.

Wine runs as root here, and root may create files in a directory without write
permission, so a chmod 555 folder is no fault at all under Wine. A read-only mount is
refused to root as well, so the read-only folder is one. Mounting needs root too.
"""
import os
import subprocess
from pathlib import Path

import pytest

from conftest import DRIVER, SCR64, TIMEOUT, seconds, settings_file, wait_until

DIALOG = "TForm3"
FILE = "Cosmara.ini"
# Four bytes after the six that count: a save that got through would cut them off.
BEFORE = settings_file(1, 1, 100) + b"keep"


def windows_path(path):
    """Wine shows the Unix file system as drive Z:."""
    return "Z:" + str(path).replace("/", "\\")


def snapshot(folder):
    """Every file and directory below `folder`, with the files' bytes."""
    found = {}
    for path in sorted(Path(folder).rglob("*")):
        found[str(path.relative_to(folder))] = None if path.is_dir() else path.read_bytes()
    return found


@pytest.fixture
def mounts():
    """Mounts and Wine drives made for one test, undone afterwards (a mount lazily if a
    process still sits in it). Requested before `launch`, so that it is torn down after
    launch has killed what is left."""
    made, links = [], []

    def mount(*args):
        if os.geteuid() != 0:
            pytest.skip("mounting a read-only folder or a small disk needs root")
        result = subprocess.run(["mount", *map(str, args)], capture_output=True, text=True, timeout=TIMEOUT)
        if result.returncode != 0:
            pytest.skip(f"cannot mount here: {result.stderr.strip()}")
        made.append(str(args[-1]))

    def drive(letter, folder):
        link = Path(os.environ["WINEPREFIX"]) / "dosdevices" / f"{letter}:"
        link.unlink(missing_ok=True)
        link.symlink_to(folder)
        links.append(link)

    yield mount, drive
    for link in links:
        link.unlink()
    for point in reversed(made):
        if subprocess.run(["umount", point], capture_output=True, timeout=TIMEOUT).returncode != 0:
            subprocess.run(["umount", "-l", point], timeout=TIMEOUT)


def read_only_folder(work, mounts):
    (work / "Cosmara.ini").write_bytes(BEFORE)
    return read_only_folder_without_file(work, mounts)


def read_only_folder_without_file(work, mounts):
    mount, _ = mounts
    mount("--bind", work, work)
    mount("-o", "remount,bind,ro", work)
    return windows_path(work)


def read_only_file(work, mounts):
    # Wine takes Windows' read-only attribute from the mode, and the program honours it
    # although root could write the file.
    (work / "Cosmara.ini").write_bytes(BEFORE)
    (work / "Cosmara.ini").chmod(0o444)
    return windows_path(work)


def directory_named_like_the_file(work, mounts):
    (work / "Cosmara.ini").mkdir()
    (work / "Cosmara.ini" / "inside").write_bytes(b"stays")
    return windows_path(work)


def full_disk(work, mounts):
    mount, drive = mounts
    mount("-t", "tmpfs", "-o", "size=16k", "tmpfs", work)
    (work / "Cosmara.ini").write_bytes(BEFORE)
    with open(work / "filler", "wb", buffering=0) as filler:
        with pytest.raises(OSError):
            while True:
                filler.write(b"\0" * 1024)
    # Not one more byte fits, in any file.
    with open(work / "probe", "wb", buffering=0) as probe:
        with pytest.raises(OSError):
            probe.write(b"x")
    (work / "probe").unlink()
    drive("q", work)
    return "Q:"


def locked_file(work, mounts):
    (work / "Cosmara.ini").write_bytes(BEFORE)
    return windows_path(work)


def lock(launch, work):
    """Another program holds the file open with no sharing; the dialog read it before."""
    locker = launch(DRIVER, "lock", windows_path(work / "Cosmara.ini"), 4 * TIMEOUT)
    wait_until(lambda: "locked" in locker.output() or not locker.running(), "the driver did not lock the file")
    assert locker.running(), locker.output()
    return locker


FAULTS = [read_only_folder, read_only_folder_without_file, read_only_file, directory_named_like_the_file,
          full_disk, locked_file]


def open_dialog(driver, launch, work):
    process = launch(SCR64, cwd=work)
    window = driver.find(DIALOG)
    assert window, f"no settings dialog appeared; output: {process.output()}"
    boxes = driver.find("#32770", timeout=seconds(1))
    assert boxes is None, "the dialog opened with an error"
    return process, window["hwnd"]


def message_of(driver, box):
    return " ".join(c["text"] for c in driver.children(box["hwnd"]) if c["class"] == "Static" and c["text"])


@pytest.mark.parametrize("fault", FAULTS, ids=[f.__name__.replace("_", "-") for f in FAULTS])
def test_ok_shows_the_error_and_changes_nothing(driver, mounts, launch, tmp_path, fault):
    work = tmp_path / "work"
    work.mkdir()
    folder = fault(work, mounts)
    process, dialog = open_dialog(driver, launch, work)
    if fault is locked_file:
        lock(launch, work)
    before = snapshot(work)

    # The second OK finds the dialog as the first left it, and fails the same way.
    for attempt in (1, 2):
        driver.run("press", dialog, "OK")
        box = driver.find("#32770")
        assert box, f"no error box after OK number {attempt}"
        assert box["text"] == "Cosmara XE"
        message = message_of(driver, box)
        assert f'"{folder}\\{FILE}". ' in message, message
        assert not message.endswith('". '), f"no reason given: {message}"
        assert process.running() and driver.find(DIALOG, timeout=seconds(1)), "the dialog went away with the error"
        driver.run("press", box["hwnd"], "OK")
        assert driver.gone("#32770")
        assert driver.sync(dialog), "the dialog does not answer after the error"

    driver.run("press", dialog, "Cancel")
    assert process.wait() == 0
    assert snapshot(work) == before


def test_ok_saves_once_the_lock_is_gone(driver, mounts, launch, tmp_path):
    """The same steps as above with the fault taken away: the save goes through, which
    shows that the faults, not the steps, made the saves above fail."""
    work = tmp_path / "work"
    work.mkdir()
    locked_file(work, mounts)
    process, dialog = open_dialog(driver, launch, work)
    locker = lock(launch, work)
    driver.run("press", dialog, "OK")
    box = driver.find("#32770")
    assert box, "no error box while the file was locked"
    driver.run("press", box["hwnd"], "OK")
    assert driver.gone("#32770")
    locker.kill()

    driver.run("press", dialog, "OK")
    assert process.wait() == 0
    assert driver.find("#32770", timeout=seconds(1)) is None
    assert snapshot(work) == {"Cosmara.ini": settings_file(1, 1, 100)}

"""The x64 package installed, run, upgraded, refused and removed by msiexec under Wine, and
beside the x86 one."""

import re

import pytest

from conftest import ICON, MSI, SCR, VERSION, build_msi
from testbed import WineProcess, wait_until, xdotool

# msiexec's "fatal error during installation" (1603), as it arrives.
FAILED = 1603 & 0xFF


def installed(prefix):
    return prefix.system64 / "Cosmara.scr"


def test_install_run_and_remove(prefix, driver, clean, tmp_path):
    assert prefix.msiexec("/i", MSI["x64"]) == 0
    assert installed(prefix).read_bytes() == SCR["x64"].read_bytes()
    entries = prefix.entries()
    assert len(entries) == 1, entries
    (key, entry), = entries.items()
    assert entry["DisplayVersion"] == VERSION
    assert entry["Publisher"] == "Cosmara Workshop"
    assert prefix.product_icon().read_bytes() == ICON["x64"].read_bytes()
    assert "/X" in entry["UninstallString"].upper(), entry["UninstallString"]
    assert (entry.get("NoModify"), entry.get("NoRepair")) == ("0x1", "0x1")

    # Started where Windows starts an installed saver: in its folder.
    process = WineProcess(installed(prefix), ["/s"], cwd=prefix.system64, log=tmp_path / "saver.log",
                          env=prefix.env)
    try:
        assert driver.find("TForm1"), f"no saver window; output: {process.output()}"
        first = driver.screen()
        shot = wait_until(lambda: (s := driver.screen())["hash"] != first["hash"] and s, "no new frames")
        assert shot["white"] + shot["other"] > 0, "no stars"
        xdotool("key", "Escape", env=prefix.env)
        assert process.wait() == 0
    finally:
        process.kill()

    assert prefix.msiexec("/x", MSI["x64"]) == 0
    assert not installed(prefix).exists()
    assert prefix.entries() == {}
    assert prefix.files("cosmara") == []
    assert prefix.registry_mentions("cosmara") == []
    assert prefix.registry_mentions(key.rsplit("\\", 1)[1]) == []


@pytest.fixture(scope="module")
def versions(tmp_path_factory):
    """Packages of an older and a newer version, each around a file of its own (one byte
    added at the end, which Windows ignores), and the build's own package."""
    folder = tmp_path_factory.mktemp("versions")
    made = {VERSION: (MSI["x64"], SCR["x64"].read_bytes())}
    major, minor, build = map(int, VERSION.split("."))
    assert major >= 1, "the build's version leaves no older one to test with"
    for version in (f"{major - 1}.{minor}.{build}", f"{major}.{minor}.{build + 1}"):
        scr = folder / f"{version}.scr"
        scr.write_bytes(SCR["x64"].read_bytes() + version.encode())
        made[version] = (build_msi("x64", version, scr, folder / f"{version}.msi"), scr.read_bytes())
    return made


def test_a_newer_package_replaces_an_older_and_an_older_is_refused(prefix, clean, versions):
    ordered = sorted(versions, key=lambda v: tuple(map(int, v.split("."))))
    older, current, newer = (versions[v] for v in ordered)

    def state():
        entries = prefix.entries()
        return [e["DisplayVersion"] for e in entries.values()], installed(prefix).read_bytes()

    assert prefix.msiexec("/i", older[0]) == 0
    assert state() == ([ordered[0]], older[1])
    assert prefix.msiexec("/i", current[0]) == 0
    assert state() == ([ordered[1]], current[1]), "the upgrade left two entries or the old file"
    # The same package again: nothing changes.
    assert prefix.msiexec("/i", current[0]) == 0
    assert state() == ([ordered[1]], current[1])
    # Older over newer: refused with the package's message, nothing changed.
    assert prefix.msiexec("/i", older[0]) == FAILED
    assert state() == ([ordered[1]], current[1])
    assert prefix.msiexec("/i", newer[0]) == 0
    assert state() == ([ordered[2]], newer[1])
    assert prefix.msiexec("/x", newer[0]) == 0
    assert prefix.entries() == {}
    assert not installed(prefix).exists()


def test_a_package_of_the_same_version_replaces_the_installed_one(prefix, clean, tmp_path):
    """Two builds of one version around different files (a rebuilt or re-signed package,
    the build's and the release's): whichever comes second replaces the first, one entry
    remains, and its file is in place."""
    made = {}
    for name in ("a", "b"):
        scr = tmp_path / f"{name}.scr"
        scr.write_bytes(SCR["x64"].read_bytes() + name.encode())
        made[name] = (build_msi("x64", VERSION, scr, tmp_path / f"{name}.msi"), scr.read_bytes())

    def state():
        return [e["DisplayVersion"] for e in prefix.entries().values()], installed(prefix).read_bytes()

    for name in ("a", "b", "b", "a"):
        assert prefix.msiexec("/i", made[name][0]) == 0, f"package {name} was refused"
        assert state() == ([VERSION], made[name][1]), f"after package {name}"
    assert prefix.msiexec("/x", made["a"][0]) == 0
    assert prefix.entries() == {}
    assert not installed(prefix).exists()


# Each package's Start menu folder and its shortcuts.
MENU = {"x64": ("Cosmara XE", ["Cosmara XE settings.lnk", "Use Cosmara XE as screen saver.lnk"]),
        "x86": ("Cosmara XE (32-bit)", ["Cosmara XE (32-bit) settings.lnk",
                                        "Use Cosmara XE (32-bit) as screen saver.lnk"])}


def start_menu_folders(prefix, name="Cosmara XE"):
    """The folders of this name among the Start menu's programs. Windows puts those of a
    package for all users into the common Start menu; Wine 8 into the user's own."""
    return [p for p in prefix.drive.rglob(name) if p.parent.name == "Programs"
            and p.parent.parent.name == "Start Menu"]


def windows_name(prefix, path):
    return "C:\\" + str(path.relative_to(prefix.drive)).replace("/", "\\")


def settings_dialog_opens(prefix, driver, link):
    """Whether the shell, opening the shortcut as a click in the Start menu does, starts
    the saver's settings dialog (it returns once it has started the program)."""
    opened = prefix.run("start", windows_name(prefix, link))
    assert opened.returncode == 0, opened.stdout + opened.stderr
    window = driver.find("TForm3")
    try:
        if not window:
            return False
        driver.close(window["hwnd"])
        assert driver.gone("TForm3"), "the settings dialog did not close"
        return True
    finally:
        for left in driver.windows():
            if left["class"] == "TForm3":
                driver.close(left["hwnd"])


def test_the_start_menu_entry_opens_the_installed_savers_settings(prefix, driver, clean, tmp_path):
    assert prefix.msiexec("/i", MSI["x64"]) == 0
    (folder,) = start_menu_folders(prefix)
    links = sorted(p.name for p in folder.iterdir())
    assert links == MENU["x64"][1]
    assert settings_dialog_opens(prefix, driver, folder / "Cosmara XE settings.lnk"), "no settings dialog appeared"
    assert prefix.msiexec("/x", MSI["x64"]) == 0
    assert start_menu_folders(prefix) == []


def leads_to(link):
    """The system folders whose programs a shortcut names (its target, and the saver in
    its arguments): the paths are in the file as text, in one encoding or another."""
    data = link.read_bytes()
    text = (data.decode("latin-1") + data.decode("utf-16-le", errors="replace")).lower()
    return set(re.findall(r"\\(system32|syswow64)\\(?:cosmara\.scr|rundll32\.exe)", text))


def start_menu(prefix, arch):
    """{shortcut: the system folders it leads to} of one package, or None without its folder."""
    folders = start_menu_folders(prefix, MENU[arch][0])
    assert len(folders) <= 1, folders
    return {p.name: leads_to(p) for p in folders[0].iterdir()} if folders else None


# Where each package's saver is: the shortcuts of one lead there and nowhere else.
OWN = {"x64": {"system32"}, "x86": {"syswow64"}}


@pytest.mark.parametrize("first, second, removed", [("x64", "x86", "x86"), ("x86", "x64", "x64"),
                                                    ("x64", "x86", "x64"), ("x86", "x64", "x86")],
                         ids=["x64-x86-remove-x86", "x86-x64-remove-x64", "x64-x86-remove-x64",
                              "x86-x64-remove-x86"])
def test_each_package_keeps_its_own_start_menu_entries(prefix, driver, clean, first, second, removed):
    """Both packages installed, in either order, then one removed: each shows its own
    entries, leading to its own saver, all the while it is installed, and takes them when
    it goes."""
    if not MSI["x86"].exists():
        pytest.skip(f"{MSI['x86']} is missing: build the win32 preset")
    if not prefix.system32.is_dir():
        pytest.skip("this prefix has no 32-bit system folder (syswow64)")
    saver = {"x64": installed(prefix), "x86": prefix.system32 / "Cosmara.scr"}
    assert prefix.msiexec("/i", MSI[first]) == 0
    assert prefix.msiexec("/i", MSI[second]) == 0
    for arch in (first, second):
        assert start_menu(prefix, arch) == {name: OWN[arch] for name in MENU[arch][1]}, f"{arch}, both installed"
    assert prefix.msiexec("/x", MSI[removed]) == 0
    (kept,) = {first, second} - {removed}
    assert start_menu(prefix, removed) is None, f"the removed {removed} package left its entries"
    assert start_menu(prefix, kept) == {name: OWN[kept] for name in MENU[kept][1]}, f"{kept} after {removed} went"
    assert saver[kept].read_bytes() == SCR[kept].read_bytes()
    # The 64-bit one is started too (this session runs no 32-bit programs).
    if kept == "x64":
        (folder,) = start_menu_folders(prefix)
        assert settings_dialog_opens(prefix, driver, folder / MENU["x64"][1][0]), "no settings dialog appeared"
    assert prefix.msiexec("/x", MSI[kept]) == 0
    assert start_menu(prefix, "x64") is None and start_menu(prefix, "x86") is None


def damaged_header(data):
    return b"\0" * 512 + data[512:]


def truncated(data):
    return data[: len(data) // 2]


@pytest.mark.parametrize("damage", [damaged_header, truncated], ids=["damaged-header", "truncated"])
def test_a_damaged_package_is_refused_and_installs_nothing(prefix, clean, tmp_path, damage):
    bad = tmp_path / "bad.msi"
    bad.write_bytes(damage(MSI["x64"].read_bytes()))
    assert prefix.msiexec("/i", bad) != 0
    assert prefix.entries() == {}
    assert not installed(prefix).exists()


def test_the_x86_package_goes_to_the_system_folder_of_32_bit_programs(prefix, clean):
    """msiexec of the 64-bit side installs a 32-bit package where Windows keeps 32-bit
    system files; its entry is in the 32-bit view of the registry."""
    if not MSI["x86"].exists():
        pytest.skip(f"{MSI['x86']} is missing: build the win32 preset")
    if not prefix.system32.is_dir():
        pytest.skip("this prefix has no 32-bit system folder (syswow64)")
    assert prefix.msiexec("/i", MSI["x86"]) == 0
    assert (prefix.system32 / "Cosmara.scr").read_bytes() == SCR["x86"].read_bytes()
    assert not installed(prefix).exists(), "the 32-bit saver went into the 64-bit folder"
    entries = prefix.entries("32")
    assert [e["DisplayVersion"] for e in entries.values()] == [VERSION]
    assert prefix.entries() == {}, "the 32-bit package's entry is in the 64-bit view"
    assert prefix.msiexec("/x", MSI["x86"]) == 0
    assert not (prefix.system32 / "Cosmara.scr").exists()
    assert prefix.entries("32") == {}

"""The x64 package installed, run, upgraded, refused and removed by msiexec under Wine."""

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

"""The packages' tables as msitools reads them, for both architectures: what Windows
Installer will do with each, including the x86 one that Wine's 64-bit side cannot show
running."""
import re
import subprocess
import tempfile

import pytest

from conftest import MSI, SCR, TIMEOUT, VERSION, build_msi, extract

EXPECTED = {
    "x64": {"template": "x64;1033", "folder": "System64Folder", "attributes": "256", "machine": b"\x64\x86",
            "menu": "Cosmara XE"},
    "x86": {"template": "Intel;1033", "folder": "SystemFolder", "attributes": "0", "machine": b"\x4c\x01",
            "menu": "Cosmara XE (32-bit)"},
}


def msiinfo(*args):
    # Exporting a table of binary data (Icon) writes its streams into the current
    # directory: a scratch one.
    with tempfile.TemporaryDirectory() as scratch:
        return subprocess.run(["msiinfo", *map(str, args)], cwd=scratch, check=True, capture_output=True,
                              text=True, timeout=TIMEOUT).stdout


def table(msi, name):
    """Rows of a table as dicts by column name."""
    lines = msiinfo("export", msi, name).splitlines()
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:]]


@pytest.fixture(params=["x64", "x86"])
def arch(request):
    if not MSI[request.param].exists():
        pytest.skip(f"{MSI[request.param]} is missing: build its preset with wixl installed")
    return request.param


def test_the_package_installs_its_saver_per_machine_into_its_system_folder(arch, tmp_path):
    msi, expected = MSI[arch], EXPECTED[arch]
    assert f"Template: {expected['template']}" in msiinfo("suminfo", msi)
    properties = {row["Property"]: row["Value"] for row in table(msi, "Property")}
    assert properties["ProductName"] == "Cosmara XE"
    assert properties["ProductVersion"] == VERSION
    assert properties["Manufacturer"] == "Cosmara Workshop"
    assert properties["ALLUSERS"] == "1"
    assert properties["ARPPRODUCTICON"] in {row["Name"] for row in table(msi, "Icon")}
    (file,) = table(msi, "File")
    assert file["FileName"].split("|")[-1] == "Cosmara.scr"
    (component,) = [row for row in table(msi, "Component") if row["Component"] == file["Component_"]]
    assert (component["Directory_"], component["Attributes"]) == (expected["folder"], expected["attributes"])
    assert component["KeyPath"] == file["File"]
    # The file inside is the build's saver for that architecture (the PE machine field).
    inside = extract(msi, tmp_path / "inside")["Cosmara.scr"]
    data = inside.read_bytes()
    assert data == SCR[arch].read_bytes()
    pe = int.from_bytes(data[0x3C:0x40], "little")
    assert data[pe:pe + 4] == b"PE\0\0" and data[pe + 4:pe + 6] == expected["machine"]


# Bits of the Upgrade table's Attributes.
ONLY_DETECT, MIN_INCLUSIVE, MAX_INCLUSIVE = 0x2, 0x100, 0x200


def test_older_and_same_versions_are_replaced_and_newer_ones_refused(arch):
    msi = MSI[arch]
    upgrades = table(msi, "Upgrade")
    properties = {row["Property"]: row["Value"] for row in table(msi, "Property")}
    assert {row["UpgradeCode"] for row in upgrades} == {properties["UpgradeCode"]}
    # Below this version: removed (no OnlyDetect bit); above: only detected, and refused.
    older = [r for r in upgrades if r["VersionMax"] == VERSION and not r["VersionMin"]]
    newer = [r for r in upgrades if r["VersionMin"] == VERSION and not r["VersionMax"]]
    assert len(older) == 1 and not int(older[0]["Attributes"]) & ONLY_DETECT
    assert len(newer) == 1 and int(newer[0]["Attributes"]) & ONLY_DETECT
    assert not int(newer[0]["Attributes"]) & MIN_INCLUSIVE, "this same version would count as newer"
    # This same version, another build: removed too. The range runs from this version
    # to the next build number, which it leaves out: it holds this version alone.
    major, minor, build = map(int, VERSION.split("."))
    (same,) = [r for r in upgrades if r["VersionMin"] == VERSION and r["VersionMax"]]
    attributes = int(same["Attributes"])
    assert same["VersionMax"] == f"{major}.{minor}.{build + 1}"
    assert attributes & MIN_INCLUSIVE and not attributes & (MAX_INCLUSIVE | ONLY_DETECT)
    # What FindRelatedProducts finds must reach the part that removes it.
    secure = properties["SecureCustomProperties"].split(";")
    assert all(row["ActionProperty"] in secure for row in upgrades)
    conditions = {row["Condition"]: row["Description"] for row in table(msi, "LaunchCondition")}
    assert conditions.get(f"NOT {newer[0]['ActionProperty']}", "").startswith("A newer version of Cosmara XE")
    sequence = {row["Action"]: int(row["Sequence"]) for row in table(msi, "InstallExecuteSequence")}
    # The old product goes before this one is installed, so no file of it stays.
    assert sequence["RemoveExistingProducts"] < sequence["InstallInitialize"]


def test_every_build_is_a_product_of_its_own(tmp_path):
    """Two builds around the same file are two products (and two packages): Windows
    Installer would take a second build with the first one's product code for a small
    update of it, and refuse it."""
    built = [build_msi("x64", VERSION, SCR["x64"], tmp_path / f"{n}.msi") for n in (1, 2)]
    codes = [{row["Property"]: row["Value"] for row in table(msi, "Property")} for msi in built]
    assert codes[0]["UpgradeCode"] == codes[1]["UpgradeCode"]
    assert codes[0]["ProductCode"] != codes[1]["ProductCode"]
    revisions = [re.search(r"Revision number \(UUID\): (\S+)", msiinfo("suminfo", msi)).group(1) for msi in built]
    assert revisions[0] != revisions[1]


def test_the_start_menu_holds_the_settings_dialog_and_the_screen_saver_settings(arch):
    """A folder in the Start menu's programs, "Cosmara XE" ("Cosmara XE (32-bit)" for
    x86): the installed saver's own settings dialog, and Windows' screen saver settings
    with the saver selected through the command of a saver's Install verb. Removal takes
    the shortcuts and the folder."""
    msi, folder, name = MSI[arch], EXPECTED[arch]["folder"], EXPECTED[arch]["menu"]
    (saver,) = table(msi, "File")
    scr = f"[#{saver['File']}]"
    directories = {row["Directory"]: row for row in table(msi, "Directory")}
    shortcuts = {row["Name"]: row for row in table(msi, "Shortcut")}
    assert set(shortcuts) == {f"{name} settings", f"Use {name} as screen saver"}
    settings, choose = shortcuts[f"{name} settings"], shortcuts[f"Use {name} as screen saver"]
    assert (settings["Target"], settings["Arguments"]) == (scr, "/c")
    assert (choose["Target"], choose["Arguments"]) == (f"[{folder}]rundll32.exe", f"desk.cpl,InstallScreenSaver {scr}")
    for shortcut in shortcuts.values():
        # The saver starts where Windows starts an installed saver: in its folder.
        assert shortcut["WkDir"] == folder
        menu = directories[shortcut["Directory_"]]
        assert (menu["Directory_Parent"], menu["DefaultDir"]) == ("ProgramMenuFolder", name)
    (component,) = [row for row in table(msi, "Component") if row["Component"] == settings["Component_"]]
    assert {row["Component_"] for row in shortcuts.values()} == {component["Component"]}
    # Its key path is a registry value of the machine, in the package's own view of it.
    (value,) = [row for row in table(msi, "Registry") if row["Registry"] == component["KeyPath"]]
    assert value["Root"] == "2" and value["Key"] == r"Software\Cosmara Workshop\Cosmara XE"
    attributes = int(component["Attributes"])
    assert attributes & 0x4 and attributes & 0x100 == int(EXPECTED[arch]["attributes"])
    (removal,) = [row for row in table(msi, "RemoveFile") if row["Component_"] == component["Component"]]
    assert (removal["DirProperty"], removal["FileName"], removal["InstallMode"]) == (settings["Directory_"], "", "2")
    features = {row["Component_"]: row["Feature_"] for row in table(msi, "FeatureComponents")}
    assert features[component["Component"]] == features[saver["Component_"]]
    sequence = {row["Action"] for row in table(msi, "InstallExecuteSequence")}
    assert {"CreateShortcuts", "RemoveShortcuts", "WriteRegistryValues", "RemoveRegistryValues",
            "RemoveFiles"} <= sequence


def test_the_two_packages_are_two_products():
    """Two products with no component in common: a component code in both would make
    Windows Installer count the two packages' components as one."""
    if not all(p.exists() for p in MSI.values()):
        pytest.skip("both presets' packages are needed")
    codes = [{row["Property"]: row["Value"] for row in table(MSI[a], "Property")} for a in ("x64", "x86")]
    assert codes[0]["UpgradeCode"] != codes[1]["UpgradeCode"]
    assert codes[0]["ProductCode"] != codes[1]["ProductCode"]
    components = [{row["ComponentId"]: row["Component"] for row in table(MSI[a], "Component")}
                  for a in ("x64", "x86")]
    assert not components[0].keys() & components[1].keys(), components

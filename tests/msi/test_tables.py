"""The packages' tables as msitools reads them, for both architectures: what Windows
Installer will do with each, including the x86 one that Wine's 64-bit side cannot show
running."""
import subprocess
import tempfile

import pytest

from conftest import MSI, SCR, TIMEOUT, VERSION, extract

EXPECTED = {
    "x64": {"template": "x64;1033", "folder": "System64Folder", "attributes": "256", "machine": b"\x64\x86"},
    "x86": {"template": "Intel;1033", "folder": "SystemFolder", "attributes": "0", "machine": b"\x4c\x01"},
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
    (component,) = table(msi, "Component")
    assert (component["Directory_"], component["Attributes"]) == (expected["folder"], expected["attributes"])
    (file,) = table(msi, "File")
    assert file["FileName"].split("|")[-1] == "Cosmara.scr"
    assert component["KeyPath"] == file["File"]
    # The file inside is the build's saver for that architecture (the PE machine field).
    inside = extract(msi, tmp_path / "inside")["Cosmara.scr"]
    data = inside.read_bytes()
    assert data == SCR[arch].read_bytes()
    pe = int.from_bytes(data[0x3C:0x40], "little")
    assert data[pe:pe + 4] == b"PE\0\0" and data[pe + 4:pe + 6] == expected["machine"]


def test_older_versions_are_replaced_and_newer_ones_refused(arch):
    msi = MSI[arch]
    upgrades = table(msi, "Upgrade")
    code = {row["Property"]: row["Value"] for row in table(msi, "Property")}["UpgradeCode"]
    assert {row["UpgradeCode"] for row in upgrades} == {code}
    # Below this version: removed (no OnlyDetect bit); above: only detected, and refused.
    older = [r for r in upgrades if r["VersionMax"] == VERSION and not r["VersionMin"]]
    newer = [r for r in upgrades if r["VersionMin"] == VERSION and not r["VersionMax"]]
    assert len(older) == 1 and not int(older[0]["Attributes"]) & 2
    assert len(newer) == 1 and int(newer[0]["Attributes"]) & 2
    conditions = {row["Condition"]: row["Description"] for row in table(msi, "LaunchCondition")}
    assert conditions.get(f"NOT {newer[0]['ActionProperty']}", "").startswith("A newer version of Cosmara XE")
    sequence = {row["Action"]: int(row["Sequence"]) for row in table(msi, "InstallExecuteSequence")}
    # The old product goes before this one is installed, so no file of it stays.
    assert sequence["RemoveExistingProducts"] < sequence["InstallInitialize"]


def test_the_two_packages_are_two_products():
    if not all(p.exists() for p in MSI.values()):
        pytest.skip("both presets' packages are needed")
    codes = [{row["Property"]: row["Value"] for row in table(MSI[a], "Property")} for a in ("x64", "x86")]
    assert codes[0]["UpgradeCode"] != codes[1]["UpgradeCode"]
    assert codes[0]["ProductCode"] != codes[1]["ProductCode"]

"""Authenticode signing with a throwaway self-signed certificate: the .scr is signed, the
.msi built around the signed file and then signed; every signature holds, and one changed
byte breaks it. A signed package installs under Wine, its saver still signed."""
import os
import subprocess

import pytest

from conftest import SCR, SIGN, VERSION, build_msi, copy_with, extract, sign_env, verify


def sign(path, certificate):
    subprocess.run(["bash", str(SIGN), str(path)], env=sign_env(certificate), check=True, capture_output=True,
                   timeout=60)


@pytest.fixture(scope="module")
def signed(certificate, tmp_path_factory):
    """Both architectures signed as the release signs them: {arch: (scr, msi)}."""
    folder = tmp_path_factory.mktemp("signed")
    made = {}
    for arch in ("x64", "x86"):
        if not SCR[arch].exists():
            continue
        scr = copy_with(SCR[arch], folder / f"{arch}.scr")
        sign(scr, certificate)
        msi = build_msi(arch, VERSION, scr, folder / f"{arch}.msi")
        sign(msi, certificate)
        made[arch] = (scr, msi)
    return made


@pytest.mark.parametrize("arch", ["x64", "x86"])
def test_the_signatures_hold_and_one_changed_byte_breaks_them(signed, certificate, tmp_path, arch):
    if arch not in signed:
        pytest.skip(f"{SCR[arch]} is missing: build its preset")
    scr, msi = signed[arch]
    assert verify(scr, certificate)
    assert verify(msi, certificate)
    # The package holds the signed saver, not the unsigned build.
    inside = extract(msi, tmp_path / "inside")["Cosmara.scr"]
    assert inside.read_bytes() == scr.read_bytes()
    assert verify(inside, certificate)
    for path in (scr, msi):
        size = path.stat().st_size
        for offset in (size // 3, size // 2):
            changed = copy_with(path, tmp_path / f"changed-{offset}{path.suffix}", change=offset)
            assert not verify(changed, certificate), f"{path.name} changed at {offset} still verifies"
    # An unsigned file does not verify either: the check itself can fail.
    assert not verify(SCR[arch], certificate)


def test_a_wrong_certificate_fails_and_leaves_the_file_as_it_was(certificate, tmp_path):
    scr = copy_with(SCR["x64"], tmp_path / "x.scr")
    env = sign_env(certificate)
    env["COSMARA_SIGN_KEY"] = str(tmp_path / "missing.pem")
    result = subprocess.run(["bash", str(SIGN), str(scr)], env=env, capture_output=True, text=True, timeout=60)
    assert result.returncode != 0
    assert scr.read_bytes() == SCR["x64"].read_bytes()
    assert not list(tmp_path.glob("*.signing"))
    # And none given at all is said so.
    bare = {k: v for k, v in os.environ.items() if not k.startswith("COSMARA_SIGN_")}
    result = subprocess.run(["bash", str(SIGN), str(scr)], env=bare, capture_output=True, text=True, timeout=60)
    assert result.returncode == 2 and "no certificate" in result.stderr


def test_a_signed_package_installs_its_signed_saver(prefix, clean, signed, certificate):
    scr, msi = signed["x64"]
    assert prefix.msiexec("/i", msi) == 0
    installed = prefix.system64 / "Cosmara.scr"
    assert installed.read_bytes() == scr.read_bytes()
    assert verify(installed, certificate)
    assert prefix.msiexec("/x", msi) == 0
    assert not installed.exists()

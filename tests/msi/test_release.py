"""scripts/release.sh: one folder with everything a user downloads, its checksums, and
signatures where a certificate was given (a throwaway one here), none where not."""
import os
import subprocess
import zipfile

import pytest

from conftest import ROOT, VERSION, extract, sign_env, verify

RELEASE = ROOT / "scripts/release.sh"
WINDOWS = [f"Cosmara-XE-{VERSION}-{arch}.{kind}" for arch in ("x64", "x86") for kind in ("scr", "msi")]
DEBS = [f"cosmara-xe_{VERSION}_{arch}.deb" for arch in ("amd64", "arm64")]


def release(folder, env):
    result = subprocess.run(["bash", str(RELEASE), str(folder)], env=env, stdin=subprocess.DEVNULL,
                            capture_output=True, text=True, timeout=1800)
    assert result.returncode == 0, result.stderr[-3000:]
    return sorted(p.name for p in folder.iterdir())


def has_web_preset():
    listing = subprocess.run(["cmake", "--list-presets"], cwd=ROOT, capture_output=True, text=True).stdout
    return '"web"' in listing


def check_folder(names, folder):
    expected = WINDOWS + DEBS + ["RELEASE.txt", "SHA256SUMS"]
    if has_web_preset():
        expected.append(f"Cosmara-XE-{VERSION}-web.zip")
        with zipfile.ZipFile(folder / f"Cosmara-XE-{VERSION}-web.zip") as web:
            assert sorted(web.namelist()) == ["cosmara.ico", "cosmara.js", "cosmara.wasm", "index.html"]
    assert names == sorted(expected)
    sums = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=folder, capture_output=True, text=True)
    assert sums.returncode == 0, sums.stdout + sums.stderr
    assert len(sums.stdout.splitlines()) == len(expected) - 1


@pytest.fixture(scope="module")
def unsigned_env():
    return {k: v for k, v in os.environ.items() if not k.startswith("COSMARA_SIGN_")}


def test_a_signed_release(certificate, tmp_path, unsigned_env):
    env = sign_env(certificate)
    folder = tmp_path / "release"
    check_folder(release(folder, env), folder)
    for name in WINDOWS:
        assert verify(folder / name, certificate), f"{name} is not signed"
    for arch in ("x64", "x86"):
        inside = extract(folder / f"Cosmara-XE-{VERSION}-{arch}.msi", tmp_path / arch)["Cosmara.scr"]
        assert inside.read_bytes() == (folder / f"Cosmara-XE-{VERSION}-{arch}.scr").read_bytes()
    assert "NOT signed" not in (folder / "RELEASE.txt").read_text()

    # Made again without a certificate, over the signed one: nothing signed, and it says so.
    check_folder(release(folder, unsigned_env), folder)
    for name in WINDOWS:
        assert not verify(folder / name, certificate), f"{name} is signed"
    assert "NOT signed" in (folder / "RELEASE.txt").read_text()


def test_a_folder_of_something_else_is_left_alone(tmp_path, unsigned_env):
    folder = tmp_path / "mine"
    folder.mkdir()
    (folder / "notes.txt").write_text("mine")
    result = subprocess.run(["bash", str(RELEASE), str(folder)], env=unsigned_env, stdin=subprocess.DEVNULL,
                            capture_output=True, text=True, timeout=60)
    assert result.returncode != 0
    assert sorted(p.name for p in folder.iterdir()) == ["notes.txt"]

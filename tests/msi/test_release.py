"""scripts/release.sh as a user runs it: in a fresh clone of the committed tree, with
nothing built. One folder with everything a user downloads, its checksums, and signatures
where a certificate was given (a throwaway one here), none where not. It replaces an
earlier release in that folder and nothing else: a folder holding anything more, a name
that is no folder, or a folder that cannot be written to, is refused before anything is
built, and left as it was; so are options it does not know, while --help and --version
answer without building."""
import os
import shutil
import signal
import subprocess
import tempfile
import time
import zipfile
from pathlib import Path

import pytest

from conftest import ROOT, VERSION, extract, sign_env, verify

WINDOWS = [f"Cosmara-XE-{VERSION}-{arch}.{kind}" for arch in ("x64", "x86") for kind in ("scr", "msi")]
# The Linux packages, each with the programs it holds: the saver's for both
# architectures, the settings window's for amd64.
DEBS = {**{f"cosmara-xe_{VERSION}_{arch}.deb": {"cosmara", "cosmara-wayland"} for arch in ("amd64", "arm64")},
        f"cosmara-xe-settings_{VERSION}_amd64.deb": {"cosmara-settings"}}
WEB = f"Cosmara-XE-{VERSION}-web.zip"


@pytest.fixture(scope="module")
def clone(tmp_path_factory):
    """The committed tree as a fresh clone: what a user who clones and makes a release has."""
    folder = tmp_path_factory.mktemp("clone") / "cosmara-xe"
    head = subprocess.run(["git", "-C", str(ROOT), "rev-parse", "HEAD"], check=True, capture_output=True,
                          text=True).stdout.strip()
    subprocess.run(["git", "clone", "--quiet", "--no-checkout", str(ROOT), str(folder)], check=True, timeout=300)
    subprocess.run(["git", "-C", str(folder), "checkout", "--quiet", "--detach", head], check=True, timeout=300)
    return folder


@pytest.fixture(scope="module")
def unsigned_env():
    return {k: v for k, v in os.environ.items() if not k.startswith("COSMARA_SIGN_")}


def run(command, cwd, env, timeout):
    """A command in a process group of its own, all of which ends if it runs too long
    (a build it should not have started, say)."""
    process = subprocess.Popen(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True, start_new_session=True)
    try:
        out, err = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.communicate()
        raise
    return subprocess.CompletedProcess(command, process.returncode, out, err)


def release(clone, target, env, timeout=3600):
    """release.sh of the clone, started from the folder above `target`, naming it."""
    return run(["bash", str(clone / "scripts/release.sh"), target.name], target.parent, env, timeout)


def check_folder(folder):
    expected = sorted(WINDOWS + list(DEBS) + [WEB, "RELEASE.txt", "SHA256SUMS"])
    assert sorted(p.name for p in folder.iterdir()) == expected
    with zipfile.ZipFile(folder / WEB) as web:
        assert sorted(web.namelist()) == ["cosmara.ico", "cosmara.js", "cosmara.wasm", "index.html"]
    sums = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=folder, capture_output=True, text=True)
    assert sums.returncode == 0, sums.stdout + sums.stderr
    assert len(sums.stdout.splitlines()) == len(expected) - 1
    for deb, programs_held in DEBS.items():
        listing = subprocess.run(["dpkg-deb", "--contents", str(folder / deb)], check=True, capture_output=True,
                                 text=True).stdout
        programs = {line.split()[-1].rsplit("/", 1)[-1] for line in listing.splitlines() if line.startswith("-rwx")}
        assert programs == programs_held, f"{deb} holds the programs {programs}"


def test_a_release_from_a_clean_clone(clone, certificate, tmp_path, unsigned_env, record_testsuite_property):
    folder = tmp_path / "release"
    folder.mkdir()
    # An earlier release of another version: replaced, not kept beside the new one.
    for name in ("Cosmara-XE-0.9.0-x64.scr", "Cosmara-XE-0.9.0-x86.msi", "cosmara-xe_0.9.0_arm64.deb",
                 "Cosmara-XE-0.9.0-web.zip", "RELEASE.txt", "SHA256SUMS"):
        (folder / name).write_text("an earlier release")
    started = time.monotonic()
    made = release(clone, folder, sign_env(certificate))
    # How long a user waits, in the report (never a condition of the test).
    record_testsuite_property("release_seconds_from_a_clean_clone", round(time.monotonic() - started))
    assert made.returncode == 0, made.stderr[-3000:]
    check_folder(folder)
    for name in WINDOWS:
        assert verify(folder / name, certificate), f"{name} is not signed"
    for arch in ("x64", "x86"):
        inside = extract(folder / f"Cosmara-XE-{VERSION}-{arch}.msi", tmp_path / arch)["Cosmara.scr"]
        assert inside.read_bytes() == (folder / f"Cosmara-XE-{VERSION}-{arch}.scr").read_bytes()
    assert "NOT signed" not in (folder / "RELEASE.txt").read_text()

    # Made again without a certificate, over the signed one: nothing signed, and it says so.
    made = release(clone, folder, unsigned_env)
    assert made.returncode == 0, made.stderr[-3000:]
    check_folder(folder)
    for name in WINDOWS:
        assert not verify(folder / name, certificate), f"{name} is signed"
    assert "NOT signed" in (folder / "RELEASE.txt").read_text()


def download_folder(tmp_path):
    """A download folder with someone else's checksum file."""
    folder = tmp_path / "dl"
    folder.mkdir()
    for name in ("SHA256SUMS", "debian-12.iso", "thesis.odt"):
        (folder / name).write_text(f"not ours: {name}")
    return folder


def a_file(tmp_path):
    path = tmp_path / "notes.txt"
    path.write_text("mine")
    return path


def a_folder_in_a_release(tmp_path):
    """A folder among an earlier release's files, named as one of them."""
    folder = tmp_path / "release"
    (folder / f"Cosmara-XE-{VERSION}-x64.scr").mkdir(parents=True)
    (folder / "SHA256SUMS").write_text("")
    return folder


@pytest.mark.parametrize("target, said", [(download_folder, "holds files that are not of a release"),
                                          (a_file, "is not a folder"),
                                          (a_folder_in_a_release, "holds files that are not of a release")],
                         ids=["download-folder", "a-file", "a-folder-among-a-release"])
def test_anything_but_a_release_is_refused_and_left_alone(clone, tmp_path, unsigned_env, target, said):
    path = target(tmp_path)
    before = sorted(str(p.relative_to(tmp_path)) for p in tmp_path.rglob("*"))
    files = {p: p.read_bytes() for p in tmp_path.rglob("*") if p.is_file()}
    refused = release(clone, path, unsigned_env, timeout=120)
    assert refused.returncode == 2
    # One line, before anything is built (each build step says so first).
    assert refused.stdout == ""
    (line,) = refused.stderr.splitlines()
    assert line.startswith(f"release.sh: {path} ") and said in line, line
    assert sorted(str(p.relative_to(tmp_path)) for p in tmp_path.rglob("*")) == before
    assert all(p.read_bytes() == data for p, data in files.items())


def one_line_before_building(result):
    """The only line on standard error: each build step names itself there first."""
    assert result.stdout == ""
    (line,) = result.stderr.splitlines()
    return line


# Each answered at once: a build it started would outlast the time allowed.
@pytest.mark.parametrize("args, code, said", [
    (["--help"], 0, "Usage: scripts/release.sh [--] [FOLDER]"),
    (["-h", "release"], 0, "Usage: scripts/release.sh [--] [FOLDER]"),
    (["--version"], 0, f"Cosmara XE {VERSION}"),
    (["--versoin"], 2, "release.sh: unknown option --versoin (see release.sh --help)"),
    (["-x", "release"], 2, "release.sh: unknown option -x (see release.sh --help)"),
    (["release", "other"], 2, "release.sh: one folder at most, not 2 (see release.sh --help)"),
], ids=["help", "h", "version", "misspelt", "unknown-short", "two-folders"])
def test_options_are_answered_before_anything_is_built(clone, tmp_path, unsigned_env, args, code, said):
    answered = run(["bash", str(clone / "scripts/release.sh"), *args], tmp_path, unsigned_env, timeout=60)
    assert answered.returncode == code, answered.stderr[-2000:]
    if code == 0:
        assert answered.stderr == ""
        assert any(line.startswith(said) for line in answered.stdout.splitlines()), answered.stdout
    else:
        assert one_line_before_building(answered) == said
    # Nothing made where the caller is.
    assert list(tmp_path.iterdir()) == []


def test_double_dash_ends_the_options(clone, tmp_path, unsigned_env):
    """A folder whose name begins with a dash, after --, is a folder: here one holding
    someone else's files, so it is refused as such."""
    folder = tmp_path / "--help"
    folder.mkdir()
    (folder / "thesis.odt").write_text("not ours")
    refused = run(["bash", str(clone / "scripts/release.sh"), "--", folder.name], tmp_path, unsigned_env,
                  timeout=60)
    assert refused.returncode == 2
    line = one_line_before_building(refused)
    assert line.startswith(f"release.sh: {folder} holds files that are not of a release"), line
    assert [p.name for p in folder.iterdir()] == ["thesis.odt"]


@pytest.fixture
def as_nobody(clone):
    """A copy of the clone's release.sh that the user nobody can read, in a folder that
    user can reach (pytest's own are root's alone), and a command line that runs it as
    nobody."""
    folder = Path(tempfile.mkdtemp(prefix="cosmara-release-"))
    os.chmod(folder, 0o755)
    script = folder / "release.sh"
    shutil.copy(clone / "scripts/release.sh", script)
    os.chmod(script, 0o644)
    yield folder, ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "bash", str(script)]
    for inside in folder.rglob("*"):
        os.chmod(inside, 0o755 if inside.is_dir() else 0o644)
    shutil.rmtree(folder)


# A folder its user cannot write to, as a read-only file system is even for root: the
# script asks the system (access), which answers both alike.
@pytest.mark.skipif(os.geteuid() != 0, reason="running as another user needs root")
@pytest.mark.parametrize("name, said", [("release", "{folder} cannot be written to"),
                                        ("release/new/folder", "{folder}/new/folder cannot be made: "
                                                               "{folder} cannot be written to")],
                         ids=["the-folder", "a-folder-to-make-in-it"])
def test_a_folder_that_cannot_be_written_to_is_refused_before_building(as_nobody, unsigned_env, name, said):
    place, command = as_nobody
    folder = place / "release"
    folder.mkdir()
    (folder / "SHA256SUMS").write_text("an earlier release")
    os.chmod(folder, 0o555)
    refused = run(command + [name], place, unsigned_env, timeout=120)
    assert refused.returncode == 2, refused.stderr[-2000:]
    line = one_line_before_building(refused)
    assert line.startswith("release.sh: " + said.format(folder=folder)), line
    assert [p.name for p in folder.iterdir()] == ["SHA256SUMS"]

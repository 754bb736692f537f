"""The .deb as a Debian user or packager looks at it: Debian's own checker finds
nothing, the programs are hardened and stripped, the documents are there and sound,
`cmake --install` puts the same files in place, and the package installs and goes
again. Both packages are checked, amd64 and arm64, when scripts/linux-test.sh names
them."""
import gzip
import os
import re
import subprocess
from pathlib import Path

import pytest

from testbed import ROOT, TIMEOUT

HACK = "usr/libexec/xscreensaver/cosmara"
WAYLAND = "usr/bin/cosmara-wayland"
WAYLAND_UNIT = "usr/lib/systemd/user/cosmara-wayland.service"
DOC = "usr/share/doc/cosmara-xe"
OPTION_FILE = "usr/share/xscreensaver/config/cosmara.xml"
FILES = {HACK, OPTION_FILE, "usr/share/man/man6/cosmara.6x.gz",
         WAYLAND, "usr/share/man/man6/cosmara-wayland.6.gz", WAYLAND_UNIT,
         f"{DOC}/changelog.gz", f"{DOC}/copyright"}


@pytest.fixture(params=["amd64", "arm64"])
def package(request, tmp_path_factory):
    """The .deb of one architecture, and where its files were unpacked."""
    arch = request.param
    deb = os.environ.get("COSMARA_LINUX_DEB" if arch == "amd64" else "COSMARA_LINUX_DEB_ARM64")
    if deb is None:
        pytest.skip(f"no {arch} .deb given (scripts/linux-test.sh builds them and names them)")
    assert deb and Path(deb).exists(), f"the {arch} .deb was not built"
    unpacked = tmp_path_factory.mktemp(f"deb-{arch}")
    subprocess.run(["dpkg-deb", "-x", deb, str(unpacked)], check=True, timeout=TIMEOUT)
    return arch, deb, unpacked


def test_lintian_pedantic_finds_no_error_or_warning(package):
    _, deb, _ = package
    done = subprocess.run(["lintian", "--pedantic", "--info", "--tag-display-limit", "0", deb],
                          capture_output=True, text=True, timeout=300)
    tags = [line for line in done.stdout.splitlines() if re.match(r"[EWPI]: ", line)]
    assert not [t for t in tags if t[0] in "EWP"], done.stdout
    assert done.returncode == 0, done.stdout + done.stderr


def test_it_holds_exactly_the_programs_the_option_file_and_the_documents(package):
    arch, deb, unpacked = package
    files = {str(p.relative_to(unpacked)) for p in unpacked.rglob("*") if p.is_file()}
    assert files == FILES
    fields = subprocess.run(["dpkg-deb", "-f", deb, "Architecture", "Maintainer", "Enhances",
                             "Depends", "Recommends"], capture_output=True, text=True,
                            check=True).stdout
    assert f"Architecture: {arch}" in fields
    # The address of the About text.
    assert "Maintainer: Cosmara Workshop <cosmara@example.com>" in fields
    # Nothing that would ask for a daemon of the hack's own architecture.
    assert "Enhances: xscreensaver" in fields and "Recommends" not in fields
    assert "xscreensaver" not in fields.split("Depends:")[1].splitlines()[0]


def test_the_wayland_user_unit_runs_the_idle_saver_and_is_not_enabled(package):
    """A user unit for Wayland sessions, which the user enables; the package enables
    nothing (no link under /etc, no maintainer script)."""
    arch, deb, unpacked = package
    unit = (unpacked / WAYLAND_UNIT).read_text()
    assert "ExecStart=/usr/bin/cosmara-wayland --when-idle\n" in unit
    assert "ConditionEnvironment=WAYLAND_DISPLAY\n" in unit
    assert "PartOf=graphical-session.target\n" in unit and "WantedBy=graphical-session.target\n" in unit
    assert not (unpacked / "etc").exists()
    control = subprocess.run(["dpkg-deb", "-I", deb], capture_output=True, text=True, check=True).stdout
    assert "postinst" not in control


@pytest.mark.parametrize("program", [HACK, WAYLAND])
def test_the_programs_are_hardened_and_stripped(package, program):
    arch, _, unpacked = package
    hack = unpacked / program
    # Control-flow protection is left out of the check: the linker marks a program
    # only when every object in it is marked, and Debian 12's C start files are not
    # (nor is any hack XScreenSaver ships here); on arm64 the check knows only the
    # x86 mark.
    done = subprocess.run(["hardening-check", "--nocfprotection", str(hack)], capture_output=True,
                          text=True, timeout=TIMEOUT)
    assert done.returncode == 0, done.stdout + done.stderr
    for item in ("Position Independent Executable: yes", "Stack protected: yes",
                 "Fortify Source functions: yes", "Read-only relocations: yes", "Immediate binding: yes"):
        assert item in done.stdout
    sections = subprocess.run(["readelf", "-S", "-W", str(hack)], capture_output=True, text=True,
                              check=True).stdout
    names = re.findall(r"\]\s+(\S+)", sections)
    assert ".text" in names
    assert not {".comment", ".symtab", ".debug_info"} & set(names), names
    machine = subprocess.run(["readelf", "-h", str(hack)], capture_output=True, text=True,
                             check=True).stdout
    assert ("AArch64" if arch == "arm64" else "X86-64") in machine


# Each program's manual page as installed: its source, gzipped, rendering
# without a warning, with its sections and what it must name.
MANUAL_PAGES = [
    ("x11/cosmara.6x", "usr/share/man/man6/cosmara.6x.gz",
     ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "ENVIRONMENT", "SEE ALSO"),
     ("DISPLAY", "XSCREENSAVER_WINDOW", "xscreensaver(1)")),
    ("wayland/cosmara-wayland.6", "usr/share/man/man6/cosmara-wayland.6.gz",
     ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "ENVIRONMENT", "EXIT STATUS", "SEE ALSO"),
     ("WAYLAND_DISPLAY", "swayidle(1)", "--window")),
]


@pytest.mark.parametrize("source, installed, headings, names", MANUAL_PAGES, ids=["cosmara", "cosmara-wayland"])
def test_the_manual_page_renders_without_a_warning(package, source, installed, headings, names):
    _, _, unpacked = package
    page = unpacked / installed
    done = subprocess.run(["man", "--warnings", "-l", str(page)], capture_output=True, text=True,
                          timeout=TIMEOUT, env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"))
    assert (done.returncode, done.stderr) == (0, "")
    text = re.sub(".\b", "", done.stdout)
    for heading in headings:
        assert re.search(rf"^{heading}$", text, re.M), heading
    for name in names:
        assert name in text
    assert gzip.open(page).read() == (ROOT / source).read_bytes()


def test_the_copyright_file_gives_the_licence_of_the_project(package):
    _, _, unpacked = package
    copyright = (unpacked / DOC / "copyright").read_text()
    assert copyright.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")
    assert "\nCopyright: 2024 Cosmara Workshop\nLicense: Expat\n" in copyright
    body = copyright.split("\nLicense: Expat\n")[-1]
    lines = [line[1:] for line in body.rstrip("\n").split("\n")]
    unfolded = "\n".join("" if line == "." else line for line in lines)
    assert unfolded == (ROOT / "LICENSE").read_text().strip()


def test_the_changelog_names_the_packages_version(package):
    _, deb, unpacked = package
    changelog = unpacked / DOC / "changelog.gz"
    parsed = subprocess.run(["dpkg-parsechangelog", "-l", "-", "-S", "Version"],
                            input=gzip.open(changelog).read(), capture_output=True, check=True).stdout
    version = subprocess.run(["dpkg-deb", "-f", deb, "Version"], capture_output=True, check=True).stdout
    assert parsed.strip() == version.strip()


def test_cmake_install_puts_the_programs_option_file_and_manual_pages_where_debian_looks(tmp_path):
    build = ROOT / "build/linux"
    if not (build / "cmake_install.cmake").exists():
        pytest.skip("the linux preset is not configured")
    env = dict(os.environ, DESTDIR=str(tmp_path))
    subprocess.run(["cmake", "--install", str(build)], env=env, check=True, capture_output=True,
                   timeout=120)
    files = {str(p.relative_to(tmp_path)) for p in tmp_path.rglob("*") if p.is_file()}
    assert files == FILES
    assert os.access(tmp_path / HACK, os.X_OK)
    assert os.access(tmp_path / WAYLAND, os.X_OK)


def test_the_deb_installs_both_files_and_removes_them_again():
    deb = os.environ.get("COSMARA_LINUX_DEB")
    if not deb:
        pytest.skip("no .deb given (scripts/linux-test.sh builds one and names it)")
    if os.geteuid() != 0:
        pytest.skip("dpkg -i needs root")
    listed = subprocess.run(["dpkg-deb", "-c", deb], capture_output=True, text=True,
                            check=True).stdout
    assert f"./{HACK}" in listed and f"./{OPTION_FILE}" in listed
    package = subprocess.run(["dpkg-deb", "-f", deb, "Package"], capture_output=True, text=True,
                             check=True).stdout.strip()
    already = subprocess.run(["dpkg-query", "-W", package], capture_output=True).returncode == 0
    if already:
        pytest.skip(f"{package} is installed on this machine already; left alone")
    subprocess.run(["dpkg", "-i", deb], check=True, capture_output=True, timeout=120)
    try:
        installed = subprocess.run(["dpkg", "-L", package], capture_output=True, text=True,
                                   check=True).stdout.split()
        assert f"/{HACK}" in installed
        assert f"/{OPTION_FILE}" in installed
        done = subprocess.run([f"/{HACK}", "--help"], capture_output=True, text=True,
                              timeout=TIMEOUT)
        assert done.returncode == 0 and done.stdout.startswith("Usage: cosmara")
    finally:
        subprocess.run(["dpkg", "-r", package], check=True, capture_output=True, timeout=120)
    assert not Path("/", HACK).exists()
    assert not Path("/", OPTION_FILE).exists()

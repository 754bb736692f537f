"""The .debs as a Debian user or packager looks at them: Debian's own checker finds
nothing, the programs are hardened and stripped, the documents are there and sound,
the desktops' validators pass the settings window's launcher and metainfo, its icon
is there at every size, `cmake --install` puts the same files in place, and the
packages install and go again. The saver's package is checked for amd64 and arm64,
the settings window's (amd64), when scripts/linux-test.sh names them."""
import configparser
import gzip
import os
import re
import subprocess
import xml.etree.ElementTree as ElementTree
from pathlib import Path

import pytest

from testbed import ROOT, TIMEOUT

HACK = "usr/libexec/xscreensaver/cosmara"
WAYLAND = "usr/bin/cosmara-wayland"
WAYLAND_UNIT = "usr/lib/systemd/user/cosmara-wayland.service"
DOC = "usr/share/doc/cosmara-xe"
OPTION_FILE = "usr/share/xscreensaver/config/cosmara.xml"
MATE_ENTRY = "usr/share/applications/screensavers/cosmara.desktop"
HOSTS_LINK = "usr/lib/xscreensaver/cosmara"
FILES = {HACK, OPTION_FILE, "usr/share/man/man6/cosmara.6x.gz",
         WAYLAND, "usr/share/man/man6/cosmara-wayland.6.gz", WAYLAND_UNIT,
         MATE_ENTRY, HOSTS_LINK, f"{DOC}/changelog.gz", f"{DOC}/copyright"}

APP_ID = "com.example.Cosmara"
SETTINGS = "usr/bin/cosmara-settings"
LAUNCHER = f"usr/share/applications/{APP_ID}.desktop"
METAINFO = f"usr/share/metainfo/{APP_ID}.metainfo.xml"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)
ICONS = {f"usr/share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png" for size in ICON_SIZES}
SETTINGS_DOC = "usr/share/doc/cosmara-xe-settings"
LANGUAGES = ("gl", "es", "fr", "de", "it", "pt")
SETTINGS_FILES = ICONS | {
    SETTINGS, LAUNCHER, METAINFO, "usr/share/man/man1/cosmara-settings.1.gz",
    f"usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg",
    f"usr/share/icons/hicolor/symbolic/apps/{APP_ID}-symbolic.svg",
    f"{SETTINGS_DOC}/changelog.gz", f"{SETTINGS_DOC}/copyright",
    *(f"usr/share/locale/{language}/LC_MESSAGES/cosmara-settings.mo" for language in LANGUAGES)}

# Each package: its name, its architecture and the variable naming its .deb.
PACKAGES = [("cosmara-xe", "amd64", "COSMARA_LINUX_DEB"),
            ("cosmara-xe", "arm64", "COSMARA_LINUX_DEB_ARM64"),
            ("cosmara-xe-settings", "amd64", "COSMARA_LINUX_DEB_SETTINGS")]


def unpack(deb, into):
    subprocess.run(["dpkg-deb", "-x", deb, str(into)], check=True, timeout=TIMEOUT)
    return into


def files_in(root):
    return {str(p.relative_to(root)) for p in root.rglob("*") if p.is_file() or p.is_symlink()}


def given_deb(variable, what):
    deb = os.environ.get(variable)
    if deb is None:
        pytest.skip(f"no {what} given (scripts/linux-test.sh builds it and names it)")
    assert deb and Path(deb).exists(), f"the {what} was not built"
    return deb


@pytest.fixture(params=["amd64", "arm64"])
def package(request, tmp_path_factory):
    """The saver's .deb of one architecture, and where its files were unpacked."""
    arch = request.param
    deb = given_deb("COSMARA_LINUX_DEB" if arch == "amd64" else "COSMARA_LINUX_DEB_ARM64", f"{arch} .deb")
    return arch, deb, unpack(deb, tmp_path_factory.mktemp(f"deb-{arch}"))


@pytest.fixture(params=PACKAGES, ids=[f"{name}-{arch}" for name, arch, _ in PACKAGES])
def every_package(request, tmp_path_factory):
    """Each .deb, its name, and where its files were unpacked."""
    name, arch, variable = request.param
    deb = given_deb(variable, f"{name} {arch} .deb")
    return name, deb, unpack(deb, tmp_path_factory.mktemp(f"{name}-{arch}"))


@pytest.fixture(scope="module")
def installed(tmp_path_factory):
    """The saver's and the settings window's packages unpacked into one scratch root,
    as a machine with both installed has them."""
    root = tmp_path_factory.mktemp("installed")
    unpack(given_deb("COSMARA_LINUX_DEB", "amd64 .deb"), root)
    unpack(given_deb("COSMARA_LINUX_DEB_SETTINGS", "settings window's .deb"), root)
    return root


def test_lintian_pedantic_finds_no_error_or_warning(every_package):
    _, deb, _ = every_package
    done = subprocess.run(["lintian", "--pedantic", "--info", "--tag-display-limit", "0", deb],
                          capture_output=True, text=True, timeout=300)
    tags = [line for line in done.stdout.splitlines() if re.match(r"[EWPI]: ", line)]
    assert not [t for t in tags if t[0] in "EWP"], done.stdout
    assert done.returncode == 0, done.stdout + done.stderr


def test_it_holds_exactly_the_programs_the_option_file_and_the_documents(package):
    arch, deb, unpacked = package
    assert files_in(unpacked) == FILES
    fields = subprocess.run(["dpkg-deb", "-f", deb, "Architecture", "Maintainer", "Enhances",
                             "Depends", "Recommends"], capture_output=True, text=True,
                            check=True).stdout
    assert f"Architecture: {arch}" in fields
    # The address of the About text.
    assert "Maintainer: Cosmara Workshop <cosmara@example.com>" in fields
    # Nothing that would ask for a daemon of the hack's own architecture.
    assert "Enhances: xscreensaver" in fields and "Recommends" not in fields
    depends = fields.split("Depends:")[1].splitlines()[0]
    assert "xscreensaver" not in depends
    # A machine that runs XScreenSaver alone needs no GTK for the saver.
    assert "gtk" not in depends and "adwaita" not in depends, depends


def test_the_settings_package_holds_the_window_and_needs_the_saver_of_its_version(tmp_path):
    deb = given_deb("COSMARA_LINUX_DEB_SETTINGS", "settings window's .deb")
    assert files_in(unpack(deb, tmp_path)) == SETTINGS_FILES
    fields = dict(line.split(": ", 1) for line in subprocess.run(
        ["dpkg-deb", "-f", deb, "Package", "Version", "Architecture", "Depends"],
        capture_output=True, text=True, check=True).stdout.splitlines())
    assert (fields["Package"], fields["Architecture"]) == ("cosmara-xe-settings", "amd64")
    depends = [d.strip() for d in fields["Depends"].split(",")]
    assert f"cosmara-xe (= {fields['Version']})" in depends
    # The rest comes from the program's shared libraries.
    assert {d.split()[0] for d in depends} >= {"libgtk-4-1", "libadwaita-1-0", "libc6"}


def desktop_entry(path):
    entry = configparser.ConfigParser(interpolation=None, strict=True)
    entry.optionxform = str
    entry.read(path)
    return entry["Desktop Entry"]


@pytest.mark.parametrize("file", [LAUNCHER, MATE_ENTRY], ids=["launcher", "mate-entry"])
def test_desktop_file_validate_passes_each_entry(installed, file):
    done = subprocess.run(["desktop-file-validate", str(installed / file)], capture_output=True, text=True,
                          timeout=TIMEOUT)
    assert done.returncode == 0, done.stdout + done.stderr
    assert "error" not in done.stdout + done.stderr


def test_the_launcher_starts_the_window_with_its_icon_among_the_settings(installed):
    entry = desktop_entry(installed / LAUNCHER)
    assert entry["Exec"] == entry["TryExec"] == "cosmara-settings"
    assert (installed / SETTINGS).exists()
    assert entry["Icon"] == APP_ID
    assert "Settings" in entry["Categories"].split(";")
    assert {"screensaver", "stars"} <= set(entry["Keywords"].split(";"))


def test_the_mate_entry_has_the_form_of_debians_own_hacks(installed):
    entry = desktop_entry(installed / MATE_ENTRY)
    assert entry["Exec"] == f"/{HACK} --root"
    assert entry["TryExec"] == f"/{HACK}"
    assert (entry["Categories"], entry["OnlyShowIn"]) == ("Screensaver;", "MATE;")
    debians = sorted(Path("/usr/share/applications/screensavers").glob("*.desktop"))
    hack_entries = [e for e in map(desktop_entry, debians) if e.get("Exec", "").startswith("/usr/libexec/xscreensaver/")]
    if hack_entries:
        assert set(entry) == set(hack_entries[0])


def test_the_hosts_link_reaches_the_hack_within_usr(installed):
    assert os.readlink(installed / HOSTS_LINK) == "../../libexec/xscreensaver/cosmara"
    assert (installed / HOSTS_LINK).resolve() == (installed / HACK).resolve()


def test_appstreamcli_validates_the_metainfo_and_the_installed_tree(installed):
    for command in (["validate", "--no-net", str(installed / METAINFO)],
                    ["validate-tree", "--no-net", str(installed)]):
        done = subprocess.run(["appstreamcli", *command], capture_output=True, text=True, timeout=TIMEOUT)
        assert done.returncode == 0, done.stdout + done.stderr
        assert re.search(r"^[EW]:", done.stdout, re.M) is None, done.stdout


def test_the_metainfo_names_the_launcher_the_icon_the_screenshot_and_the_packages_release(installed):
    component = ElementTree.parse(installed / METAINFO).getroot()
    assert component.get("type") == "desktop-application"
    assert component.findtext("id") == APP_ID
    assert component.findtext("launchable[@type='desktop-id']") == Path(LAUNCHER).name
    assert component.findtext("icon[@type='stock']") == desktop_entry(installed / LAUNCHER)["Icon"]
    assert component.findtext("project_license") == "MIT"  # LICENSE is the Expat licence
    assert component.findtext("provides/binary") == Path(SETTINGS).name
    assert component.find("content_rating").get("type").startswith("oars-")
    image = component.findtext("screenshots/screenshot[@type='default']/image")
    assert image and image.startswith("https://") and image.endswith(".png")
    changelog = subprocess.run(["dpkg-parsechangelog", "-l", str(ROOT / "packaging/deb/changelog"),
                                "-S", "Version"], capture_output=True, text=True, check=True).stdout.strip()
    releases = component.findall("releases/release")
    assert releases[0].get("version") == changelog
    assert re.fullmatch(r"\d{4}-\d{2}-\d{2}", releases[0].get("date"))


def test_the_icon_is_in_the_hicolor_theme_at_every_size(installed):
    from PIL import Image

    theme = (Path("/usr/share/icons/hicolor/index.theme").read_text())
    directories = set(re.search(r"^Directories=(.*)$", theme, re.M).group(1).split(","))
    for size in ICON_SIZES:
        assert f"{size}x{size}/apps" in directories, f"hicolor has no {size}x{size}/apps"
        with Image.open(installed / f"usr/share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png") as icon:
            assert (icon.format, icon.size) == ("PNG", (size, size))
            picture = icon.convert("RGBA")
            # A rounded night sky with a bright centre, also at 16 pixels.
            assert picture.getpixel((0, 0))[3] == 0, size
            red, green, blue, alpha = picture.getpixel((size // 2, size // 2))
            assert alpha == 255 and min(red, green, blue) > 200, (size, picture.getpixel((size // 2, size // 2)))
            # The sky between two streaks, up and to the left of the centre.
            sky = picture.getpixel((round(size * 0.385), round(size * 0.223)))
            assert sky[3] == 255 and max(sky[:3]) < 160, (size, sky)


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
    check_hardened_and_stripped(unpacked / program, arch)


def test_the_settings_window_is_hardened_and_stripped(installed):
    check_hardened_and_stripped(installed / SETTINGS, "amd64")


def check_hardened_and_stripped(hack, arch):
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


SETTINGS_MANUAL_PAGE = ("desktop/data/cosmara-settings.1", "usr/share/man/man1/cosmara-settings.1.gz",
                        ("NAME", "SYNOPSIS", "DESCRIPTION", "FILES", "ENVIRONMENT", "SEE ALSO"),
                        ("XDG_CONFIG_HOME", "cosmara-wayland(6)", "xscreensaver-settings(1)"))


@pytest.mark.parametrize("source, installed, headings, names", MANUAL_PAGES, ids=["cosmara", "cosmara-wayland"])
def test_the_manual_page_renders_without_a_warning(package, source, installed, headings, names):
    _, _, unpacked = package
    check_manual_page(unpacked / installed, source, headings, names)


def test_the_settings_windows_manual_page_renders_without_a_warning(installed):
    source, page, headings, names = SETTINGS_MANUAL_PAGE
    check_manual_page(installed / page, source, headings, names)


def check_manual_page(page, source, headings, names):
    done = subprocess.run(["man", "--warnings", "-l", str(page)], capture_output=True, text=True,
                          timeout=TIMEOUT, env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"))
    assert (done.returncode, done.stderr) == (0, "")
    text = re.sub(".\b", "", done.stdout)
    for heading in headings:
        assert re.search(rf"^{heading}$", text, re.M), heading
    for name in names:
        assert name in text
    assert gzip.open(page).read() == (ROOT / source).read_bytes()


def test_the_copyright_file_gives_the_licence_of_the_project(every_package):
    name, _, unpacked = every_package
    copyright = (unpacked / "usr/share/doc" / name / "copyright").read_text()
    assert copyright.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")
    assert "\nCopyright: 2024 Cosmara Workshop\nLicense: Expat\n" in copyright
    body = copyright.split("\nLicense: Expat\n")[-1]
    lines = [line[1:] for line in body.rstrip("\n").split("\n")]
    unfolded = "\n".join("" if line == "." else line for line in lines)
    assert unfolded == (ROOT / "LICENSE").read_text().strip()


def test_the_changelog_names_the_packages_version(every_package):
    name, deb, unpacked = every_package
    changelog = unpacked / "usr/share/doc" / name / "changelog.gz"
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
    # The settings window's files too, where GTK 4 was there to build it.
    with_settings = (build / "desktop/cmake_install.cmake").exists()
    assert files_in(tmp_path) == FILES | (SETTINGS_FILES if with_settings else set())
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
    # The settings window's package beside it, when it was built.
    settings = os.environ.get("COSMARA_LINUX_DEB_SETTINGS")
    debs, packages = [deb], [package]
    if settings:
        debs.append(settings)
        packages.insert(0, "cosmara-xe-settings")
    subprocess.run(["dpkg", "-i", *debs], check=True, capture_output=True, timeout=120)
    try:
        installed = subprocess.run(["dpkg", "-L", package], capture_output=True, text=True,
                                   check=True).stdout.split()
        assert f"/{HACK}" in installed
        assert f"/{OPTION_FILE}" in installed
        assert f"/{MATE_ENTRY}" in installed and Path("/", HOSTS_LINK).resolve() == Path("/", HACK)
        done = subprocess.run([f"/{HACK}", "--help"], capture_output=True, text=True,
                              timeout=TIMEOUT)
        assert done.returncode == 0 and done.stdout.startswith("Usage: cosmara")
        if settings:
            assert Path("/", LAUNCHER).exists() and Path("/", SETTINGS).exists()
    finally:
        subprocess.run(["dpkg", "-r", *packages], check=True, capture_output=True, timeout=120)
    assert not Path("/", HACK).exists()
    assert not Path("/", OPTION_FILE).exists()
    assert not Path("/", HOSTS_LINK).is_symlink() and not Path("/", LAUNCHER).exists()

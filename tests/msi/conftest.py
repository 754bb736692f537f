"""The Windows Installer packages, installed and removed by msiexec in a fresh 64-bit Wine
prefix of their own (on a virtual display, so that the installed saver can be run), and
their signing. scripts/msi-test.sh runs them; scripts/test.sh runs that.

Debian's `wine` starts the 32-bit loader once the 32-bit side is installed, so everything
here goes through the 64-bit loader (the launcher scripts/wine-run.sh), and the registry is
read in its 64-bit view. msiexec's exit codes arrive cut to 8 bits (1603 becomes 67).
"""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from testbed import ROOT, TIMEOUT, WINE_RUN, Driver, WineSession, seconds  # noqa: E402

UNINSTALL = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
BUILD_MSI = ROOT / "app/msi/build-msi.sh"
SIGN = ROOT / "scripts/sign.sh"


def project_version():
    cache = (ROOT / "build/win64/CMakeCache.txt").read_text()
    return re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", cache, re.M).group(1)


VERSION = project_version()
SCR = {"x64": ROOT / "build/win64/app/Cosmara.scr", "x86": ROOT / "build/win32/app/Cosmara.scr"}
ICON = {"x64": ROOT / "build/win64/res/Cosmara.ico", "x86": ROOT / "build/win32/res/Cosmara.ico"}
MSI = {arch: ROOT / f"build/{preset}/app/Cosmara-XE-{VERSION}-{arch}.msi"
       for arch, preset in (("x64", "win64"), ("x86", "win32"))}


def windows_path(path):
    """Wine shows the Unix file system as drive Z:."""
    return "Z:" + str(path).replace("/", "\\")


def build_msi(arch, version, scr, out):
    subprocess.run([str(BUILD_MSI), arch, version, str(scr), str(ICON[arch]), str(out)], check=True,
                   timeout=seconds(120))
    return out


class Prefix:
    """The session's prefix: msiexec, the registry's 64-bit view and the system folders."""

    def __init__(self, env):
        self.env = env
        self.drive = Path(env["WINEPREFIX"]) / "drive_c"
        self.system64 = self.drive / "windows/system32"
        self.system32 = self.drive / "windows/syswow64"

    def run(self, *args, timeout=seconds(120)):
        result = subprocess.run([str(WINE_RUN), *map(str, args)], env=self.env, stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, errors="replace", timeout=timeout)
        return result

    def msiexec(self, *args):
        """msiexec's exit code (cut to 8 bits), the package named by its Unix path."""
        args = [windows_path(a) if isinstance(a, Path) else a for a in args]
        return self.run("msiexec", *args, "/qn").returncode

    def keys(self, root, view="64"):
        """Every key below `root` with its values, in the registry's 64-bit or 32-bit
        view: {key: {value: data}}."""
        found = {}
        listing = self.run("reg", "query", root, "/s", f"/reg:{view}").stdout
        key = None
        for line in listing.splitlines():
            if line.startswith("HKEY_"):
                key = line.strip()
                found[key] = {}
            elif key and line.startswith("    "):
                parts = line.strip().split(None, 2)
                if len(parts) >= 2:
                    found[key][parts[0]] = parts[2] if len(parts) == 3 else ""
        return found

    def entries(self, view="64"):
        """The uninstall entries of Cosmara XE (Apps & features)."""
        return {k: v for k, v in self.keys(UNINSTALL, view).items() if v.get("DisplayName") == "Cosmara XE"}

    def product_icon(self):
        """The file that Windows Installer published as the product's icon, which Apps &
        features shows, as a Unix path."""
        products = self.keys(r"HKLM\Software\Classes\Installer\Products").values()
        (icon,) = [v["ProductIcon"] for v in products if v.get("ProductName") == "Cosmara XE"]
        assert icon.lower().startswith("c:\\"), icon
        return self.drive / icon[3:].replace("\\", "/")

    def registry_mentions(self, text):
        """Lines of the whole registry that mention `text`."""
        export = Path(self.env["WINEPREFIX"]) / "export.reg"
        self.run("regedit", "/E", windows_path(export))
        data = export.read_bytes()
        export.unlink()
        lines = data.decode("utf-16" if data[:2] == b"\xff\xfe" else "utf-8", errors="replace").splitlines()
        return [line for line in lines if text.lower() in line.lower()]

    def files(self, text):
        """Files and folders of drive C whose names contain `text`."""
        return [str(p) for p in self.drive.rglob("*") if text.lower() in p.name.lower()]


@pytest.fixture(scope="session")
def session():
    missing = [str(p) for p in (SCR["x64"], MSI["x64"]) if not p.exists()]
    if missing:
        pytest.exit(f"{', '.join(missing)} missing: build the win64 preset (with wixl installed)", 2)
    bed = WineSession(ROOT / "build/wine/msi", fresh=True)
    yield bed
    bed.stop()


@pytest.fixture(scope="session")
def prefix(session):
    return Prefix(session.env)


@pytest.fixture(scope="session")
def driver(session):
    return Driver(session.env)


@pytest.fixture
def clean(prefix):
    """Whatever a test installed is removed afterwards, whichever way it failed."""
    yield prefix
    for view in ("64", "32"):
        for key in prefix.entries(view):
            prefix.msiexec("/x", key.rsplit("\\", 1)[1])


@pytest.fixture(scope="session")
def certificate(tmp_path_factory):
    """A throwaway self-signed code-signing certificate and its key, as PEM files."""
    folder = tmp_path_factory.mktemp("certificate")
    cert, key = folder / "cert.pem", folder / "key.pem"
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                    "-days", "2", "-subj", "/CN=Cosmara XE test signer",
                    "-addext", "extendedKeyUsage=codeSigning"], check=True, capture_output=True, timeout=TIMEOUT)
    return cert, key


def sign_env(certificate):
    cert, key = certificate
    env = dict(os.environ, COSMARA_SIGN_CERT=str(cert), COSMARA_SIGN_KEY=str(key))
    env.pop("COSMARA_SIGN_PKCS12", None)
    return env


def verify(path, certificate):
    """Whether the file's Authenticode signature holds, trusting the test certificate."""
    result = subprocess.run(["osslsigncode", "verify", "-in", str(path), "-CAfile", str(certificate[0])],
                            capture_output=True, text=True, timeout=TIMEOUT)
    return result.returncode == 0


def extract(msi, folder):
    """The files a package holds, unpacked into `folder` by msitools."""
    folder.mkdir(exist_ok=True)
    subprocess.run(["msiextract", "-C", str(folder), str(msi)], check=True, capture_output=True, timeout=TIMEOUT)
    return {p.name: p for p in folder.rglob("*") if p.is_file()}


def copy_with(path, out, change=None):
    """A copy of `path`, with one byte changed at `change` if given."""
    shutil.copyfile(path, out)
    if change is not None:
        data = bytearray(out.read_bytes())
        data[change] ^= 0x01
        out.write_bytes(bytes(data))
    return out

#!/usr/bin/env bash
# Installs everything building and testing need on a Debian 12 machine, as root.
# Safe to run again: it only installs what is missing.
set -euo pipefail

need=(cmake g++ make ninja-build pkg-config python3
      g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64
      wine wine64 wine32:i386 qemu-user xvfb xdotool x11-apps x11-xserver-utils imagemagick
      libx11-dev libxdamage-dev
      fonts-wine fonts-liberation fonts-dejavu-core
      googletest libgtest-dev libbenchmark-dev
      clang libclang-rt-14-dev llvm procps
      python3-pytest
      libx11-dev libxext-dev dpkg-dev x11-utils
      xscreensaver xscreensaver-data xscreensaver-data-extra
      file lintian devscripts groff-base man-db
      g++-aarch64-linux-gnu libx11-dev:arm64 libxext-dev:arm64 libstdc++6:arm64
      wixl msitools osslsigncode openssl
      locales pyflakes3 git
      emscripten chromium chromium-driver python3-selenium
      libwayland-dev libwayland-bin wayland-protocols libwayland-dev:arm64
      plasma-wayland-protocols libsystemd-dev libsystemd-dev:arm64
      sway swayidle grim wtype
      kwin-wayland gnome-shell mutter phoc cage weston dbus dbus-user-session
      python3-gi gir1.2-glib-2.0 python3-pil
      # systemd-analyze: the Wayland tests verify the shipped user unit with it
      systemd
      # cosmara-settings: its build, its translations, its tests' accessibility bus and user manager
      libgtk-4-dev libadwaita-1-dev gettext python3-pyatspi at-spi2-core)

missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The web page's audit (Lighthouse) is installed with npm: Debian's, beside
# Debian's node, unless the machine's node brings an npm of its own (one that
# conflicts with Debian's package).
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

# wine32 must be present before any Wine prefix is made, so the i386 architecture
# comes first; arm64 is for the Linux editions' cross build.
for arch in i386 arm64; do
  if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    dpkg --add-architecture "$arch"
  fi
done
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

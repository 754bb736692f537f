#!/usr/bin/env bash
# Installs what building and testing need on a Debian 12 machine, as root:
#   scripts/setup.sh [LIST...]
# LIST is a stage of scripts/test.sh (unit, x11, web, wayland, desktop, fuzz, win64, msi,
# win32, or all, the default: every stage and the benchmarks) or what one of
# scripts/run.sh's savers needs (run-windows, run-linux, run-web). Every list comes with the base. Safe to run again: it only
# installs what is missing, and with nothing missing it needs no root.
set -euo pipefail

# Building anything, and the pytest stages.
base=(cmake g++ make ninja-build pkg-config python3 python3-pytest pyflakes3 procps file git locales)

# The native build (every Linux edition, the unit tests) and its libraries.
native=(googletest libgtest-dev
        libx11-dev libxext-dev libxdamage-dev
        libwayland-dev libwayland-bin wayland-protocols plasma-wayland-protocols libsystemd-dev)
# A virtual X display and what reads and drives it.
display=(xvfb xdotool x11-apps x11-utils x11-xserver-utils imagemagick)
# The Windows saver: the cross compiler and Wine with its fonts.
windows=(g++-mingw-w64-x86-64-posix binutils-mingw-w64 wine wine64
         fonts-wine fonts-liberation fonts-dejavu-core "${display[@]}")
# The web page: emscripten, and the browser that shows it without a display.
web=(emscripten chromium chromium-driver python3-selenium)
# The page's main paths in the other two engines: Firefox over WebDriver BiDi (through a
# WebSocket client), WebKitGTK through WebKitWebDriver on a virtual display.
web_engines=(firefox-esr python3-websocket webkit2gtk-driver xvfb)

# Each list: what its stage (or saver) needs beyond the base, one line per group.
need_unit=("${native[@]}")
need_x11=("${native[@]}" "${display[@]}"
          xscreensaver xscreensaver-data xscreensaver-data-extra           # the real daemon
          dpkg-dev lintian devscripts groff-base man-db                    # the .deb and its manual page
          g++-aarch64-linux-gnu libx11-dev:arm64 libxext-dev:arm64 libstdc++6:arm64
          libwayland-dev:arm64 libsystemd-dev:arm64 qemu-user)             # the arm64 build, run by qemu
gtk=(libgtk-4-dev libadwaita-1-dev gettext)                               # cosmara-settings: its build and translations
need_x11+=("${gtk[@]}"
           librsvg2-bin desktop-file-utils appstream libglib2.0-bin           # the settings package: icons, validators
           mate-screensaver xsecurelock)                                    # the X11 saver hosts the hack runs in
need_web=("${native[@]}" "${web[@]}" "${web_engines[@]}" npm)                                  # npm: Lighthouse (below)
need_wayland=("${native[@]}"
              sway swayidle grim wtype kwin-wayland gnome-shell mutter phoc cage weston
              dbus dbus-user-session python3-gi gir1.2-glib-2.0 python3-pil
              systemd)                                                    # systemd-analyze verifies the user unit; its user manager runs it
need_desktop=("${need_wayland[@]}" "${gtk[@]}" python3-pyatspi at-spi2-core)  # the window on the desktops, through AT-SPI
need_fuzz=(clang libclang-rt-14-dev llvm)
need_win64=("${windows[@]}" googletest)                                   # googletest: built from its sources
need_msi=("${need_win64[@]}" g++-mingw-w64-i686-posix wixl msitools osslsigncode openssl
          "${need_x11[@]}" "${web[@]}")                                    # the release folder builds every edition
need_win32=("${need_win64[@]}" g++-mingw-w64-i686-posix wine32:i386 qemu-user)
# scripts/run.sh's savers.
need_run_windows=("${windows[@]}" googletest)                             # the preset configures the tests
need_run_linux=("${native[@]}" "${display[@]}")
need_run_web=("${native[@]}" "${web[@]}")
# The benchmarks (scripts/bench*.sh, probe*.sh), which install everything.
need_bench=(libbenchmark-dev)

lists=(unit x11 web wayland desktop fuzz win64 msi win32 run-windows run-linux run-web bench)
[ $# -gt 0 ] || set -- all
asked=()
for list in "$@"; do
  if [ "$list" = all ]; then
    asked+=(unit x11 web wayland desktop fuzz win64 msi win32 bench)
  elif [[ " ${lists[*]} " == *" $list "* ]]; then
    asked+=("$list")
  else
    echo "scripts/setup.sh: no list \"$list\"; one of: all ${lists[*]}" >&2
    exit 2
  fi
done
need=("${base[@]}")
for list in "${asked[@]}"; do
  declare -n packages="need_${list//-/_}"
  need+=("${packages[@]}")
  unset -n packages
done

missing=()
for p in $(printf '%s\n' "${need[@]}" | sort -u); do
  # The web page's audit (Lighthouse) is installed with npm: Debian's, beside Debian's
  # node, unless the machine's node brings an npm of its own (one that conflicts with
  # Debian's package).
  [ "$p" != npm ] || ! command -v npm >/dev/null || continue
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

# wine32 must be present before any Wine prefix is made, so the i386 architecture
# comes first; arm64 is for the Linux editions' cross build.
for arch in i386 arm64; do
  if [[ " ${missing[*]} " == *":$arch "* ]] &&
     ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    dpkg --add-architecture "$arch"
  fi
done
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

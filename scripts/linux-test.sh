#!/usr/bin/env bash
# The X11 edition's end-to-end stage: builds the optimised programs (the linux
# preset) and their .debs (cosmara-xe, and cosmara-xe-settings with the settings
# window), then runs tests/x11 (the X11 hack on virtual displays of their own, in
# the real XScreenSaver daemon, in MATE's screen saver and in xsecurelock) and
# tests/deb (the packages, with Debian's and the desktops' validators) with
# pytest. Then the same for arm64 (the linux-arm64 preset, cross-built): its program
# through qemu-aarch64 and its .deb in the daemon, with the kernel handing arm64
# programs to qemu-aarch64 for that part only. Its unit tests (option table, change
# finding) are part of the native preset's ctest run.
#   scripts/linux-test.sh [JUnit XML to write, default build/test-results/linux-e2e.xml]
# The arm64 tests write their report beside it (linux-e2e-arm64.xml).
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/display-env.sh"
cd "$COSMARA_ROOT"
report=${1:-$COSMARA_ROOT/build/test-results/linux-e2e.xml}
mkdir -p "$(dirname "$report")"

if ! { cmake --preset linux >/dev/null &&
       cmake --build --preset linux -j2 --target cosmara cosmara-wayland cosmara-settings &&
       (cd build/linux && cpack -G DEB -B package >/dev/null); }; then
  echo "building the Linux edition failed"
  exit 1
fi
deb=$(ls build/linux/package/cosmara-xe_*_amd64.deb | head -n1)
echo "package: $deb"
deb_settings=$(ls build/linux/package/cosmara-xe-settings_*_amd64.deb | head -n1)
echo "settings window's package: $deb_settings"
export COSMARA_LINUX_DEB_SETTINGS=${deb_settings:+$COSMARA_ROOT/$deb_settings}

# The arm64 package is checked beside the amd64 one (the saver's only: Debian 12's
# GTK 4 development files for arm64 cannot be installed beside the amd64 ones, as
# they need python3:arm64); a failed cross build leaves
# the arm64 tests without their program, and they fail.
started=$SECONDS
deb_arm64=
if cmake --preset linux-arm64 >/dev/null && cmake --build --preset linux-arm64 -j2 --target cosmara cosmara-wayland &&
   (cd build/linux-arm64 && cpack -G DEB -B package >/dev/null); then
  deb_arm64=$COSMARA_ROOT/$(ls build/linux-arm64/package/cosmara-xe_*_arm64.deb | head -n1)
  echo "arm64 package: $deb_arm64"
else
  echo "building the Linux edition for arm64 failed"
fi
arm64_build=$((SECONDS - started))
export COSMARA_LINUX_DEB_ARM64=$deb_arm64

COSMARA_LINUX_DEB="$COSMARA_ROOT/$deb" timeout "$(cosmara_seconds 900)" /usr/bin/python3 -m pytest -p no:cacheprovider \
  -q -rs tests/x11 tests/deb --ignore=tests/x11/test_arm64.py --junitxml="$report"
code=$?

# The same hack built with AddressSanitizer and UBSan (native preset), when that
# build is there: any fault it finds is printed, and every test checks that the
# hack printed nothing.
if [ -f build/native/build.ninja ] && cmake --build --preset native -j2 --target cosmara; then
  COSMARA_LINUX_BIN="$COSMARA_ROOT/build/native/x11/cosmara" timeout "$(cosmara_seconds 900)" /usr/bin/python3 -m pytest \
    -p no:cacheprovider -q -rs tests/x11/test_hack.py --junitxml="${report%.xml}-sanitized.xml" \
    -o junit_suite_name=linux-sanitized || code=1
fi

# arm64 programs start by their own name (as the daemon starts a hack) through the
# qemu-aarch64 entry, which is left as it was found.
source "$(dirname "${BASH_SOURCE[0]}")/binfmt-env.sh"
started=$SECONDS
found=$(cosmara_binfmt_state qemu-aarch64)
trap 'cosmara_binfmt_set qemu-aarch64 "$found"' EXIT
unset COSMARA_NO_ARM64_BY_NAME
if ! why=$(cosmara_binfmt_setup qemu-aarch64) || ! cosmara_binfmt_set qemu-aarch64 on; then
  why=${why:-the qemu-aarch64 entry cannot be turned on}
  echo "arm64 programs do not start by their own name here: $why"
  export COSMARA_NO_ARM64_BY_NAME=$why
fi
timeout "$(cosmara_seconds 900)" /usr/bin/python3 -m pytest -p no:cacheprovider -q -rs tests/x11/test_arm64.py \
  --junitxml="${report%.xml}-arm64.xml" -o junit_suite_name=linux-arm64 || code=1
cosmara_binfmt_set qemu-aarch64 "$found"
trap - EXIT
echo "arm64: building took $arm64_build s, its tests $((SECONDS - started)) s"
exit "$code"

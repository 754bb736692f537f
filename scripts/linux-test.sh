#!/usr/bin/env bash
# The Linux edition's end-to-end stage: builds the optimised hack (the linux
# preset) and its .deb, then runs tests/linux with pytest on virtual displays of
# their own and in the real XScreenSaver daemon. Then the same for arm64 (the
# linux-arm64 preset, cross-built): its program through qemu-aarch64 and its .deb
# in the daemon, with the kernel handing arm64 programs to qemu-aarch64 for that
# part only. Its unit tests (option table, change finding) are part of the
# native preset's ctest run.
#   scripts/linux-test.sh [JUnit XML to write, default build/test-results/linux-e2e.xml]
# The arm64 tests write their report beside it (linux-e2e-arm64.xml).
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/display-env.sh"
cd "$COSMARA_ROOT"
report=${1:-$COSMARA_ROOT/build/test-results/linux-e2e.xml}
mkdir -p "$(dirname "$report")"

if ! { cmake --preset linux >/dev/null && cmake --build --preset linux -j2 --target cosmara &&
       (cd build/linux && cpack -G DEB -B package >/dev/null); }; then
  echo "building the Linux edition failed"
  exit 1
fi
deb=$(ls build/linux/package/cosmara-xe_*_amd64.deb | head -n1)
echo "package: $deb"

# The arm64 package is checked beside the amd64 one; a failed cross build leaves
# the arm64 tests without their program, and they fail.
started=$SECONDS
deb_arm64=
if cmake --preset linux-arm64 >/dev/null && cmake --build --preset linux-arm64 -j2 --target cosmara &&
   (cd build/linux-arm64 && cpack -G DEB -B package >/dev/null); then
  deb_arm64=$COSMARA_ROOT/$(ls build/linux-arm64/package/cosmara-xe_*_arm64.deb | head -n1)
  echo "arm64 package: $deb_arm64"
else
  echo "building the Linux edition for arm64 failed"
fi
arm64_build=$((SECONDS - started))
export COSMARA_LINUX_DEB_ARM64=$deb_arm64

COSMARA_LINUX_DEB="$COSMARA_ROOT/$deb" timeout 900 /usr/bin/python3 -m pytest -p no:cacheprovider \
  -q -rs tests/linux --ignore=tests/linux/test_arm64.py --junitxml="$report"
code=$?

# The same hack built with AddressSanitizer and UBSan (native preset), when that
# build is there: any fault it finds is printed, and every test checks that the
# hack printed nothing.
if [ -f build/native/build.ninja ] && cmake --build --preset native -j2 --target cosmara; then
  COSMARA_LINUX_BIN="$COSMARA_ROOT/build/native/linux/cosmara" timeout 900 /usr/bin/python3 -m pytest \
    -p no:cacheprovider -q -rs tests/linux/test_hack.py --junitxml="${report%.xml}-sanitized.xml" \
    -o junit_suite_name=linux-sanitized || code=1
fi

# arm64 programs, through the kernel's binfmt_misc and qemu-aarch64 as for the
# 32-bit Windows programs (see cosmara_i386 in wine-env.sh, which this script does
# not source): the entry only ever matches arm64 programs, and is left as it was found.
COSMARA_BINFMT=/proc/sys/fs/binfmt_misc
cosmara_aarch64_state() {
  if [ -r "$COSMARA_BINFMT/qemu-aarch64" ]; then
    head -n1 "$COSMARA_BINFMT/qemu-aarch64" | sed 's/enabled/on/; s/disabled/off/'
  else
    echo missing
  fi
}
# Registers the entry where it is missing and turns it on; prints why not and
# returns 1 where that cannot be done.
cosmara_aarch64_on() {
  if [ ! -x /usr/bin/qemu-aarch64 ]; then
    echo "qemu-aarch64 is not installed (package qemu-user)"
    return 1
  fi
  if ! mountpoint -q "$COSMARA_BINFMT" &&
     ! mount -t binfmt_misc binfmt_misc "$COSMARA_BINFMT" 2>/dev/null; then
    echo "binfmt_misc cannot be mounted here"
    return 1
  fi
  if [ ! -e "$COSMARA_BINFMT/qemu-aarch64" ] &&
     ! echo ':qemu-aarch64:M::\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00:\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-aarch64:F' \
       2>/dev/null >"$COSMARA_BINFMT/register"; then
    echo "the qemu-aarch64 entry cannot be registered with binfmt_misc"
    return 1
  fi
  echo 1 2>/dev/null >"$COSMARA_BINFMT/qemu-aarch64" || { echo "the qemu-aarch64 entry cannot be turned on"; return 1; }
}
# Back to the state given: missing (unregistered), off or on.
cosmara_aarch64_restore() {
  [ -e "$COSMARA_BINFMT/qemu-aarch64" ] || return 0
  case $1 in
    missing) echo -1 >"$COSMARA_BINFMT/qemu-aarch64" ;;
    off) echo 0 >"$COSMARA_BINFMT/qemu-aarch64" ;;
  esac 2>/dev/null || true
}

started=$SECONDS
found=$(cosmara_aarch64_state)
trap 'cosmara_aarch64_restore "$found"' EXIT
unset COSMARA_NO_ARM64_BY_NAME
if ! why=$(cosmara_aarch64_on); then
  echo "arm64 programs do not start by their own name here: $why"
  export COSMARA_NO_ARM64_BY_NAME=$why
fi
timeout 900 /usr/bin/python3 -m pytest -p no:cacheprovider -q -rs tests/linux/test_arm64.py \
  --junitxml="${report%.xml}-arm64.xml" -o junit_suite_name=linux-arm64 || code=1
cosmara_aarch64_restore "$found"
trap - EXIT
echo "arm64: building took $arm64_build s, its tests $((SECONDS - started)) s"
exit "$code"

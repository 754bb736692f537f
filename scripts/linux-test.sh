#!/usr/bin/env bash
# The Linux edition's end-to-end stage: builds the optimised hack (the linux
# preset) and its .deb, then runs tests/linux with pytest on virtual displays of
# their own and in the real XScreenSaver daemon. Its unit tests (option table,
# change finding) are part of the native preset's ctest run.
#   scripts/linux-test.sh [JUnit XML to write, default build/test-results/linux-e2e.xml]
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
deb=$(ls build/linux/package/cosmara-xe_*.deb | head -n1)
echo "package: $deb"

COSMARA_LINUX_DEB="$COSMARA_ROOT/$deb" timeout 900 /usr/bin/python3 -m pytest -p no:cacheprovider \
  -q -rs tests/linux --junitxml="$report"
code=$?

# The same hack built with AddressSanitizer and UBSan (native preset), when that
# build is there: any fault it finds is printed, and every test checks that the
# hack printed nothing.
if [ -f build/native/build.ninja ] && cmake --build --preset native -j2 --target cosmara; then
  COSMARA_LINUX_BIN="$COSMARA_ROOT/build/native/linux/cosmara" timeout 900 /usr/bin/python3 -m pytest \
    -p no:cacheprovider -q -rs tests/linux/test_hack.py --junitxml="${report%.xml}-sanitized.xml" \
    -o junit_suite_name=linux-sanitized || code=1
fi
exit "$code"

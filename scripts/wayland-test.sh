#!/usr/bin/env bash
# The Wayland edition's end-to-end stage: builds cosmara-wayland (the linux preset,
# optimised and hardened) and the tests' virtual pointer, then runs tests/wayland on
# real headless sway compositors of their own. Then the same tests' main paths with
# the program built with AddressSanitizer and UBSan (native preset), when that build
# is there.
#   scripts/wayland-test.sh [JUnit XML to write, default build/test-results/wayland-e2e.xml]
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/display-env.sh"
cd "$COSMARA_ROOT"
report=${1:-$COSMARA_ROOT/build/test-results/wayland-e2e.xml}
mkdir -p "$(dirname "$report")"

# The program as shipped (linux preset); the tests' own tools are built from the
# tests' build files, in the native preset, which has them.
if ! { cmake --preset linux >/dev/null && cmake --build --preset linux -j2 --target cosmara-wayland &&
       { [ -f build/native/build.ninja ] || cmake --preset native >/dev/null; } &&
       cmake --build --preset native -j2 --target cosmara_test_input; }; then
  echo "building the Wayland edition failed"
  exit 1
fi
export COSMARA_TEST_INPUT="$COSMARA_ROOT/build/native/tests/wayland/cosmara_test_input"

timeout 900 /usr/bin/python3 -m pytest -p no:cacheprovider -q -rs tests/wayland --junitxml="$report" \
  -o junit_suite_name=wayland
code=$?

if [ -f build/native/build.ninja ] && cmake --build --preset native -j2 --target cosmara-wayland; then
  COSMARA_WAYLAND_BIN="$COSMARA_ROOT/build/native/wayland/cosmara-wayland" timeout 900 /usr/bin/python3 -m pytest \
    -p no:cacheprovider -q -rs tests/wayland -k "covers or added or input or signal or option" \
    --junitxml="${report%.xml}-sanitized.xml" -o junit_suite_name=wayland-sanitized || code=1
fi
exit "$code"

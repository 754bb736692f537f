#!/usr/bin/env bash
# The Wayland edition's end-to-end stage: builds cosmara-wayland (the linux preset,
# optimised and hardened) and the tests' input tool, then runs tests/wayland on real
# headless desktops of their own: sway's own tests, then the same checks on sway, KWin,
# GNOME Shell, phoc, cage and weston, ending with a table of desktop by check. Then the
# main paths again with the program built with AddressSanitizer and UBSan (native
# preset): sway's, and the idle and covering checks where the code differs by desktop
# (KWin's idle protocol, GNOME's bus, cage's layout).
#   scripts/wayland-test.sh [JUnit XML to write, default build/test-results/wayland-e2e.xml]
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/display-env.sh"
cd "$COSMARA_ROOT"
report=${1:-$COSMARA_ROOT/build/test-results/wayland-e2e.xml}
mkdir -p "$(dirname "$report")"

# The program as shipped (linux preset); the tests' own tool is built from the
# tests' build files, in the native preset, which has them.
if ! { cmake --preset linux >/dev/null && cmake --build --preset linux -j2 --target cosmara-wayland &&
       { [ -f build/native/build.ninja ] || cmake --preset native >/dev/null; } &&
       cmake --build --preset native -j2 --target cosmara_test_input cosmara-wayland; }; then
  echo "building the Wayland edition failed"
  exit 1
fi
export COSMARA_TEST_INPUT="$COSMARA_ROOT/build/native/tests/wayland/cosmara_test_input"

started=$SECONDS
timeout 1200 /usr/bin/python3 -m pytest -p no:cacheprovider -q -rs tests/wayland --junitxml="$report" \
  -o junit_suite_name=wayland
code=$?
echo "Wayland desktops: $((SECONDS - started)) s"

started=$SECONDS
COSMARA_WAYLAND_BIN="$COSMARA_ROOT/build/native/wayland/cosmara-wayland" timeout 900 /usr/bin/python3 -m pytest \
  -p no:cacheprovider -q -rs tests/wayland \
  -k "(test_wayland and (covers or added or input or signal or option or idle or too_large or scale_changed or first_full_screen or no_size)) or test_idle.py or (test_desktops and (kwin or gnome or cage) and (covered or test_idle))" \
  --junitxml="${report%.xml}-sanitized.xml" -o junit_suite_name=wayland-sanitized || code=1
echo "Wayland, sanitized build: $((SECONDS - started)) s"
exit "$code"

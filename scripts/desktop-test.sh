#!/usr/bin/env bash
# The settings window's end-to-end stage: builds cosmara-settings and cosmara-wayland
# (the linux preset, as shipped) and the tests' input tool (native preset), then runs
# tests/desktop on real headless desktops of their own (sway, GNOME Shell, phoc at a
# phone's size), driven through the accessibility bus, with a user service manager of
# its own for the idle switch.
#   scripts/desktop-test.sh [JUnit XML to write, default build/test-results/desktop-e2e.xml]
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/display-env.sh"
cd "$COSMARA_ROOT"
report=${1:-$COSMARA_ROOT/build/test-results/desktop-e2e.xml}
mkdir -p "$(dirname "$report")"

if ! { cmake --preset linux >/dev/null && cmake --build --preset linux -j2 --target cosmara-settings cosmara-wayland &&
       { [ -f build/native/build.ninja ] || cmake --preset native >/dev/null; } &&
       cmake --build --preset native -j2 --target cosmara_test_input; }; then
  echo "building the settings window failed"
  exit 1
fi
export COSMARA_TEST_INPUT="$COSMARA_ROOT/build/native/tests/wayland/cosmara_test_input"
# The language test needs one locale of the About languages besides English; Debian's
# locales package holds the data, and making it changes nothing else.
locale -a | grep -qx fr_FR.utf8 || localedef -i fr_FR -f UTF-8 fr_FR.UTF-8 || true

started=$SECONDS
timeout 1200 /usr/bin/python3 -m pytest -p no:cacheprovider -q -rs tests/desktop --junitxml="$report" \
  -o junit_suite_name=desktop
code=$?
echo "Settings window on the desktops: $((SECONDS - started)) s"
exit "$code"

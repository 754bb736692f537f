#!/usr/bin/env bash
# Figures of cosmara-wayland --idle (bench/wayland/idle_probe.py): the time from the
# desktop's word that the user is idle to the first star frame on every output, on
# each desktop that tells idle; and on sway its CPU while waiting, while its
# surfaces are out of sight and while it shows. A measurement, not a test.
#   scripts/probe-wayland.sh [seconds of waiting measured, default 60]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/display-env.sh"
cd "$COSMARA_ROOT"
cmake --preset linux >/dev/null
cmake --build --preset linux -j2 --target cosmara-wayland >/dev/null
{ [ -f build/native/build.ninja ] || cmake --preset native >/dev/null; }
cmake --build --preset native -j2 --target cosmara_test_input >/dev/null
export COSMARA_TEST_INPUT="$COSMARA_ROOT/build/native/tests/wayland/cosmara_test_input"
/usr/bin/python3 bench/wayland/idle_probe.py latency
/usr/bin/python3 bench/wayland/idle_probe.py cpu "${1:-60}"

#!/usr/bin/env bash
# A soak of cosmara-wayland --idle on a headless sway with two outputs: rounds of
# idle, saver and a button, the second output unplugged and plugged back every 20
# rounds; prints the rounds missed and the program's resident memory and open
# descriptors after the first round and the last (bench/wayland/idle_probe.py).
# A measurement, not part of scripts/test.sh.
#   scripts/soak-wayland.sh [rounds, default 200]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/display-env.sh"
cd "$COSMARA_ROOT"
cmake --preset linux >/dev/null
cmake --build --preset linux -j2 --target cosmara-wayland >/dev/null
{ [ -f build/native/build.ninja ] || cmake --preset native >/dev/null; }
cmake --build --preset native -j2 --target cosmara_test_input >/dev/null
COSMARA_TEST_INPUT="$COSMARA_ROOT/build/native/tests/wayland/cosmara_test_input" \
  /usr/bin/python3 bench/wayland/idle_probe.py soak "${1:-200}"

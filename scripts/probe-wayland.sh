#!/usr/bin/env bash
# Figures of cosmara-wayland --idle (bench/wayland/idle_probe.py). Measurements, not
# tests, and not part of scripts/test.sh.
#   scripts/probe-wayland.sh [seconds, default 60]
#     the time from the desktop's word that the user is idle to the first star frame on
#     every output, on each desktop that tells idle; and on sway its CPU while waiting
#     (for that many seconds), while its surfaces are out of sight and while it shows.
#   scripts/probe-wayland.sh soak [rounds, default 200]
#     rounds of idle, saver and a button on a headless sway with two outputs, the second
#     unplugged and plugged back every 20 rounds; prints the rounds missed and the
#     program's resident memory and open descriptors after the first round and the last.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/display-env.sh"
cd "$COSMARA_ROOT"
cmake --preset linux >/dev/null
cmake --build --preset linux -j2 --target cosmara-wayland >/dev/null
{ [ -f build/native/build.ninja ] || cmake --preset native >/dev/null; }
cmake --build --preset native -j2 --target cosmara_test_input >/dev/null
export COSMARA_TEST_INPUT="$COSMARA_ROOT/build/native/tests/wayland/cosmara_test_input"
if [ "${1:-}" = soak ]; then
  /usr/bin/python3 bench/wayland/idle_probe.py soak "${2:-200}"
else
  /usr/bin/python3 bench/wayland/idle_probe.py latency
  /usr/bin/python3 bench/wayland/idle_probe.py cpu "${1:-60}"
fi

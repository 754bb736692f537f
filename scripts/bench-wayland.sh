#!/usr/bin/env bash
# CPU per frame of cosmara-wayland plus the compositor at 1920 x 1080 with 5000 stars,
# as a ratio to a floor client that redraws and damages its whole buffer every frame,
# on one headless sway (bench/wayland/bench_wayland.py). A measurement, not a test.
#   scripts/bench-wayland.sh [seconds] [rounds] [stars]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/display-env.sh"
cd "$COSMARA_ROOT"
# The bench preset builds the program and its yardstick, both optimised.
cmake --preset bench >/dev/null
cmake --build --preset bench -j2 --target cosmara-wayland cosmara_wayland_floor >/dev/null
/usr/bin/python3 bench/wayland/bench_wayland.py build/bench/wayland/cosmara-wayland \
  build/bench/bench/wayland/cosmara_wayland_floor "$@"

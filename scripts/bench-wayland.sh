#!/usr/bin/env bash
# CPU per frame of cosmara-wayland plus the compositor at 1920 x 1080 with 5000 stars,
# as a ratio to a floor client that redraws and damages its whole buffer every frame,
# on one headless sway (bench/wayland/bench_wayland.py). A measurement, not a test.
#   scripts/bench-wayland.sh [seconds] [rounds] [stars]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/display-env.sh"
cd "$COSMARA_ROOT"
cmake --preset linux >/dev/null
cmake --build --preset linux -j2 --target cosmara-wayland cosmara_wayland_floor >/dev/null
/usr/bin/python3 bench/wayland/bench_wayland.py build/linux/wayland/cosmara-wayland \
  build/linux/wayland/cosmara_wayland_floor "$@"

#!/usr/bin/env bash
# The settings window's figures on a headless sway (bench/desktop/bench_desktop.py): CPU
# while the preview runs as a ratio to a floor window measured in the same run, the time
# to the first preview frame, and resident memory after 1 and 10 minutes. A measurement,
# not a test.
#   scripts/bench-desktop.sh [cpu SECONDS ROUNDS | start TIMES | memory MINUTES]  (default: all three)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/display-env.sh"
cd "$COSMARA_ROOT"
cmake --preset bench >/dev/null
cmake --build --preset bench -j2 --target cosmara-settings cosmara_settings_floor >/dev/null
run() { /usr/bin/python3 bench/desktop/bench_desktop.py build/bench/desktop/cosmara-settings \
          build/bench/bench/desktop/cosmara_settings_floor "$@"; }
if [ $# -gt 0 ]; then
  run "$@"
else
  run start 5
  run cpu 10 3
  run memory 10
fi

#!/usr/bin/env bash
# Whole-system CPU per frame of the X11 edition against XScreenSaver's own
# wormhole and galaxy, all on one Xvfb per size (1920x1080 and 3840x2160), 25
# frames a second, in one run. Each program draws on the root window for a
# while; the CPU time that it and the X server spend is read from /proc. Rounds
# alternate the programs so a busy moment of the machine does not fall on one
# of them only.
#   scripts/bench-linux.sh [seconds per measurement, default 10] [rounds, default 2] [sizes]
# sizes: e.g. "1920x1080 3840x2160" (the default).
# COSMARA_BENCH_GRIDS="WxH+G ..." adds a row for the hack sending on each of these
# grids (tiles of W x H pixels, runs at most G tiles apart sent as one).
# COSMARA_BENCH_BEFORE=dir adds the rows of another build's cosmara (and its
# cosmara_whole_frames when there is one) to the same run, e.g. one of main.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/display-env.sh"
cd "$COSMARA_ROOT"
seconds=${1:-10}
rounds=${2:-2}
sizes=${3:-1920x1080 3840x2160}
before=${COSMARA_BENCH_BEFORE:-}

hacks=/usr/libexec/xscreensaver
bash scripts/setup.sh >&2
# The hack and its yardsticks from one optimised build, the one that builds
# benchmarks (bench/x11 is built only there).
cmake --preset bench >/dev/null
cmake --build --preset bench -j2 --target cosmara cosmara_bench_hack cosmara_rect_cost >&2
bin=build/bench/x11
bench=build/bench/bench/x11
tick=$(getconf CLK_TCK)

subjects=(
  "wormhole|$hacks/wormhole --root -delay 40000"
  "galaxy|$hacks/galaxy --root -delay 40000"
  "cosmara 5000 stars|$bin/cosmara --root --stars 5000"
  "cosmara 10000 stars|$bin/cosmara --root --stars 10000"
  "cosmara 5000 stars, no SHM|$bin/cosmara --root --stars 5000 --no-shm"
  "cosmara 5000 stars, whole frames|env COSMARA_BENCH_SEND=whole $bench/cosmara_bench_hack --root --stars 5000"
)
for grid in ${COSMARA_BENCH_GRIDS:-}; do
  subjects+=("cosmara 5000 stars, grid $grid|env COSMARA_BENCH_SEND=$grid $bench/cosmara_bench_hack --root --stars 5000")
done
if [ -n "$before" ]; then
  subjects+=(
    "before: cosmara 5000 stars|$before/cosmara --root --stars 5000"
    "before: cosmara 10000 stars|$before/cosmara --root --stars 10000"
    "before: cosmara 5000, no SHM|$before/cosmara --root --stars 5000 --no-shm"
  )
  if [ -x "$before/cosmara_whole_frames" ]; then
    subjects+=("before: cosmara 5000, whole frames|$before/cosmara_whole_frames --root --stars 5000")
  fi
fi

trap cosmara_stop_xvfb EXIT
declare -A hack_ticks server_ticks
for size in $sizes; do
  cosmara_start_xvfb "" "$size" -wr
  xvfb=$COSMARA_XVFB_PID
  echo "What a rectangle costs the X server, $size:" >&2
  "$bench/cosmara_rect_cost" "$xvfb" >&2
  for round in $(seq "$rounds"); do
    for subject in "${subjects[@]}"; do
      name=${subject%%|*}
      command=${subject#*|}
      # shellcheck disable=SC2086
      $command >/dev/null 2>&1 &
      pid=$!
      sleep 3 # start-up and the first frames are not what is measured
      h0=$(cosmara_cpu_ticks "$pid"); s0=$(cosmara_cpu_ticks "$xvfb")
      sleep "$seconds"
      h1=$(cosmara_cpu_ticks "$pid"); s1=$(cosmara_cpu_ticks "$xvfb")
      kill "$pid"; wait "$pid" 2>/dev/null || true
      key="$size|$name"
      hack_ticks[$key]=$(( ${hack_ticks[$key]:-0} + h1 - h0 ))
      server_ticks[$key]=$(( ${server_ticks[$key]:-0} + s1 - s0 ))
      echo "$size round $round: $name: hack $((h1 - h0)) ticks, X server $((s1 - s0)) ticks in $seconds s" >&2
    done
  done
  cosmara_stop_xvfb
done

frames=$(( seconds * rounds * 25 ))
for size in $sizes; do
  echo
  echo "CPU per frame at 25 frames/s, $size, Xvfb; $rounds x $seconds s each; $(nproc) cores, $(date -u +%F)"
  printf '%-36s %10s %10s %10s %12s\n' program "hack ms" "X ms" "total ms" "x wormhole"
  base=$(( ${hack_ticks[$size|wormhole]} + ${server_ticks[$size|wormhole]} ))
  for subject in "${subjects[@]}"; do
    name=${subject%%|*}
    h=${hack_ticks[$size|$name]}; s=${server_ticks[$size|$name]}
    awk -v n="$name" -v h="$h" -v s="$s" -v b="$base" -v t="$tick" -v f="$frames" 'BEGIN {
      ms = 1000 / t / f
      printf "%-36s %10.3f %10.3f %10.3f %12.2f\n", n, h * ms, s * ms, (h + s) * ms, b ? (h + s) / b : 0 }'
  done
done

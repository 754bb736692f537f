#!/usr/bin/env bash
# Whole-system CPU per frame of the Linux edition against XScreenSaver's own
# wormhole and galaxy, all on one Xvfb at 1920x1080, 25 frames a second, in one
# run. Each program draws on the root window for a while; the CPU time that it
# and the X server spend is read from /proc. Rounds alternate the programs so a
# busy moment of the machine does not fall on one of them only.
#   scripts/bench-linux.sh [seconds per measurement, default 10] [rounds, default 2]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/display-env.sh"
cd "$COSMARA_ROOT"
seconds=${1:-10}
rounds=${2:-2}

bash scripts/setup.sh
cmake --preset linux >/dev/null
cmake --build --preset linux -j2 --target cosmara cosmara_whole_frames
hacks=/usr/libexec/xscreensaver
bin=build/linux/linux

trap cosmara_stop_xvfb EXIT
cosmara_start_xvfb "" 1920x1080 -wr
xvfb=$COSMARA_XVFB_PID
tick=$(getconf CLK_TCK)


subjects=(
  "wormhole|$hacks/wormhole --root -delay 40000"
  "galaxy|$hacks/galaxy --root -delay 40000"
  "cosmara 5000 stars|$bin/cosmara --root --stars 5000"
  "cosmara 10000 stars|$bin/cosmara --root --stars 10000"
  "cosmara 5000 stars, whole frames|$bin/cosmara_whole_frames --root --stars 5000"
  "cosmara 10000 stars, whole frames|$bin/cosmara_whole_frames --root --stars 10000"
  "cosmara 5000 stars, no SHM|$bin/cosmara --root --stars 5000 --no-shm"
)

declare -A hack_ticks server_ticks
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
    hack_ticks[$name]=$(( ${hack_ticks[$name]:-0} + h1 - h0 ))
    server_ticks[$name]=$(( ${server_ticks[$name]:-0} + s1 - s0 ))
    echo "round $round: $name: hack $((h1 - h0)) ticks, X server $((s1 - s0)) ticks in $seconds s" >&2
  done
done

frames=$(( seconds * rounds * 25 ))
echo
echo "CPU per frame at 25 frames/s, 1920x1080, Xvfb; $rounds x $seconds s each; $(nproc) cores, $(date -u +%F)"
printf '%-36s %10s %10s %10s %12s\n' program "hack ms" "X ms" "total ms" "x wormhole"
base=$(( ${hack_ticks[wormhole]} + ${server_ticks[wormhole]} ))
for subject in "${subjects[@]}"; do
  name=${subject%%|*}
  h=${hack_ticks[$name]}; s=${server_ticks[$name]}
  awk -v n="$name" -v h="$h" -v s="$s" -v b="$base" -v t="$tick" -v f="$frames" 'BEGIN {
    ms = 1000 / t / f
    printf "%-36s %10.3f %10.3f %10.3f %12.2f\n", n, h * ms, s * ms, (h + s) * ms, b ? (h + s) / b : 0 }'
done

#!/usr/bin/env bash
# The frame-cost probe: CPU time per frame of "Cosmara.scr /s" (10000 stars, colour and
# rotation on, 1920 x 1080) next to the floor program, which only clears and shows a
# bitmap of the same size every 40 ms. CPU time is that of the program's Wine process,
# the wineserver and Xvfb together, summed over the same stretch of wall time for both.
# A benchmark, not a test: it prints figures and fails only if something does not run.
#
# Usage: scripts/probe.sh [seconds per measurement, default 20] [rounds, default 3]
# Floor and saver take turns; each round gives a ratio, and the median is the figure.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
cd "$COSMARA_ROOT"

seconds=${1:-20}
rounds=${2:-3}
warmup=3

bash scripts/setup.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j2 --target Cosmara cosmara_floor
scr="$COSMARA_ROOT/build/win64/app/Cosmara.scr"
floor="$COSMARA_ROOT/build/win64/bench/probe/cosmara_floor.exe"

server=
cleanup() {
  cosmara_stop_wine
  [ -z "$server" ] || wait "$server" 2>/dev/null || true
  cosmara_stop_xvfb
}
trap cleanup EXIT
cosmara_start_xvfb
cosmara_make_prefix "$COSMARA_ROOT/build/wine/probe"
# Started in the foreground of its own job, so its process id is known.
"$WINESERVER" -f -p </dev/null >/dev/null 2>&1 &
server=$!

workdir="$COSMARA_ROOT/build/probe"
mkdir -p "$workdir"
# Colour on, rotation on, 10000 stars (little-endian).
printf '\001\001\020\047\000\000' >"$workdir/Cosmara.ini"

ticks=$(getconf CLK_TCK)
# utime + stime of the given processes, in clock ticks.
cpu_ticks() {
  local total=0 pid fields
  for pid in "$@"; do
    # The command name in field 2 may hold blanks; count the fields after its ")".
    fields=$(sed 's/^.*) //' "/proc/$pid/stat")
    total=$((total + $(echo "$fields" | awk '{print $12 + $13}')))
  done
  echo "$total"
}

# Runs one program for warm-up + the measured stretch; prints "program wineserver xvfb"
# CPU milliseconds of the stretch.
measure() {
  local pid=$1 before after
  sleep "$warmup"
  kill -0 "$pid" 2>/dev/null || { echo "the program ended before it was measured" >&2; return 1; }
  before=($(cpu_ticks "$pid") $(cpu_ticks "$server") $(cpu_ticks "$COSMARA_XVFB_PID"))
  sleep "$seconds"
  after=($(cpu_ticks "$pid") $(cpu_ticks "$server") $(cpu_ticks "$COSMARA_XVFB_PID"))
  echo $(((after[0] - before[0]) * 1000 / ticks)) $(((after[1] - before[1]) * 1000 / ticks)) \
    $(((after[2] - before[2]) * 1000 / ticks))
}

floor_cpu=0 saver_cpu=0 frames=0 frame_ms=0 pairs=""
for round in $(seq "$rounds"); do
  "$WINE64" "$floor" $((warmup + seconds + 1)) </dev/null >"$workdir/floor.out" 2>&1 &
  pid=$!
  read -r program wineserver xvfb < <(measure "$pid")
  wait "$pid"
  read -r _ count _ ms _ < <(grep "^frames" "$workdir/floor.out")
  echo "round $round floor: program $program ms, wineserver $wineserver ms, Xvfb $xvfb ms;" \
       "$count frames over $ms ms"
  floor_round=$((program + wineserver + xvfb))
  floor_cpu=$((floor_cpu + floor_round))
  frames=$((frames + count))
  frame_ms=$((frame_ms + ms))

  (cd "$workdir" && exec "$WINE64" "$scr" /s </dev/null >saver.log 2>&1) &
  pid=$!
  read -r program wineserver xvfb < <(measure "$pid")
  xdotool key Escape
  wait "$pid" || echo "Cosmara.scr ended with exit code $?" >&2
  echo "round $round saver: program $program ms, wineserver $wineserver ms, Xvfb $xvfb ms"
  saver_cpu=$((saver_cpu + program + wineserver + xvfb))
  pairs="$pairs $floor_round $((program + wineserver + xvfb))"
done

# The floor counts its frames; the saver runs on the same 40 ms timer with far less than
# 40 ms of work per frame, so it is taken to show frames at the same rate.
awk -v floor="$floor_cpu" -v saver="$saver_cpu" -v frames="$frames" -v ms="$frame_ms" \
    -v seconds="$seconds" -v rounds="$rounds" -v pairs="$pairs" 'BEGIN {
  rate = frames * 1000 / ms
  shown = rate * seconds * rounds
  printf "frame rate (floor, counted): %.2f frames/s; the saver is taken to run at the same rate\n", rate
  printf "floor: %.2f ms CPU per frame\n", floor / shown
  printf "saver: %.2f ms CPU per frame (10000 stars, 1920 x 1080)\n", saver / shown
  n = split(pairs, cpu, " ")
  for (i = 1; i < n; i += 2) ratio[++count] = cpu[i + 1] / cpu[i]
  for (i = 1; i <= count; i++)
    for (j = i + 1; j <= count; j++)
      if (ratio[j] < ratio[i]) { t = ratio[i]; ratio[i] = ratio[j]; ratio[j] = t }
  line = ""
  for (i = 1; i <= count; i++) line = line sprintf(" %.2f", ratio[i])
  median = count % 2 ? ratio[(count + 1) / 2] : (ratio[count / 2] + ratio[count / 2 + 1]) / 2
  printf "ratio saver / floor per round (sorted):%s\n", line
  printf "ratio saver / floor: %.2f (median of %d rounds)\n", median, count
}'

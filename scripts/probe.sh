#!/usr/bin/env bash
# The frame-cost probe: CPU time per frame shown of "Cosmara.scr /s" (10000 stars unless
# told otherwise, colour and rotation on, 1920 x 1080) next to the floor program, which
# only clears and shows a bitmap of the same size every 40 ms. CPU time is that of the
# program's Wine process, the wineserver and Xvfb together, summed over the same stretch
# of wall time for both.
# The frames shown are counted from outside the program, by bench/probe/count_frames.c,
# which watches the X server's drawing reports (DAMAGE); the floor's own count of its
# frames is printed beside it as a check, and so are the pixels the X server was given
# per frame shown: what Wine sends it of each frame.
# Last, the repaint probe (bench/probe/repaint.cpp, the saver's own forms) measures what
# the saver's window asks Windows to repaint a frame, read from its update region as each
# paint is taken, as a share of the picture, next to the share the star field reported
# changed: on Windows the update region is what the paint copies.
# A benchmark, not a test: it prints figures and fails only if something does not run.
#
# Usage: scripts/probe.sh [seconds per measurement, default 20] [rounds, default 3]
#                         [stars, default 10000]
# Floor and saver take turns; each round gives a ratio, and the median is the figure.
# COSMARA_PROBE_SCR names another Cosmara.scr to measure against the same floor (an
# earlier build, for a before and after), and COSMARA_PROBE_REPAINT its repaint probe.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
cosmara_without_randomization "$@"
cd "$COSMARA_ROOT"

seconds=${1:-20}
rounds=${2:-3}
stars=${3:-10000}
warmup=3
[[ "$stars" =~ ^[0-9]+$ ]] && [ "$stars" -le 1000000 ] || { echo "stars: a number from 0 to 1000000" >&2; exit 2; }

bash scripts/setup.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j2 --target Cosmara cosmara_floor cosmara_repaint
scr=${COSMARA_PROBE_SCR:-$COSMARA_ROOT/build/win64/app/Cosmara.scr}
floor="$COSMARA_ROOT/build/win64/bench/probe/cosmara_floor.exe"
repaint=${COSMARA_PROBE_REPAINT:-$COSMARA_ROOT/build/win64/bench/probe/cosmara_repaint.exe}
counter="$COSMARA_ROOT/build/probe/count_frames"
mkdir -p "$(dirname "$counter")"
cc -O2 -o "$counter" bench/probe/count_frames.c -lXdamage -lX11

trap cosmara_session_stop EXIT
cosmara_session_start --prefix "$COSMARA_PREFIXES/probe"
server=$(cosmara_wineserver_pid) || { echo "cannot find the wineserver of $WINEPREFIX" >&2; exit 1; }

workdir="$COSMARA_ROOT/build/probe"
mkdir -p "$workdir"
# Colour on, rotation on, the star count as 32 bits little-endian.
# A byte as an escape for printf's format: a command substitution would drop a zero byte.
byte() { printf '\\%03o' $(($1 & 255)); }
printf "$(byte 1)$(byte 1)$(byte "$stars")$(byte $((stars >> 8)))$(byte $((stars >> 16)))$(byte $((stars >> 24)))" \
  >"$workdir/Cosmara.ini"

ticks=$(getconf CLK_TCK)

# Measures the program that the launcher $1 started, after the warm-up, for the measured
# stretch; prints "program wineserver xvfb frames pixels": CPU milliseconds of the
# stretch, the frames counted on the screen meanwhile and the pixels drawn on it.
measure() {
  local pid before after frames
  sleep "$warmup"
  pid=$(cosmara_launched_pid "$1") && kill -0 "$pid" 2>/dev/null ||
    { echo "the program ended before it was measured" >&2; return 1; }
  "$counter" "$seconds" >"$workdir/frames.out" &
  local count=$!
  before=($(cosmara_cpu_ticks "$pid") $(cosmara_cpu_ticks "$server") $(cosmara_cpu_ticks "$COSMARA_XVFB_PID"))
  sleep "$seconds"
  after=($(cosmara_cpu_ticks "$pid") $(cosmara_cpu_ticks "$server") $(cosmara_cpu_ticks "$COSMARA_XVFB_PID"))
  wait "$count"
  local pixels
  read -r _ frames _ _ _ _ _ pixels _ <"$workdir/frames.out"
  echo $(((after[0] - before[0]) * 1000 / ticks)) $(((after[1] - before[1]) * 1000 / ticks)) \
    $(((after[2] - before[2]) * 1000 / ticks)) "$frames" "$pixels"
}

results=""
for round in $(seq "$rounds"); do
  "$COSMARA_WINE_RUN" "$floor" $((warmup + seconds + 1)) </dev/null >"$workdir/floor.out" 2>&1 &
  launcher=$!
  read -r program wineserver xvfb shown pixels < <(measure "$launcher")
  wait "$launcher"
  read -r _ count _ ms _ < <(grep "^frames" "$workdir/floor.out")
  echo "round $round floor: program $program ms, wineserver $wineserver ms, Xvfb $xvfb ms;" \
       "$shown frames shown in $seconds s (its own count: $count frames over $ms ms);" \
       "$((pixels / (shown ? shown : 1))) pixels sent per frame"
  results="$results $((program + wineserver + xvfb)) $shown"

  (cd "$workdir" && exec "$COSMARA_WINE_RUN" "$scr" /s </dev/null >saver.log 2>&1) &
  launcher=$!
  read -r program wineserver xvfb shown pixels < <(measure "$launcher")
  xdotool key Escape
  wait "$launcher" || echo "Cosmara.scr ended with exit code $?" >&2
  echo "round $round saver: program $program ms, wineserver $wineserver ms, Xvfb $xvfb ms;" \
       "$shown frames shown in $seconds s; $((pixels / (shown ? shown : 1))) pixels sent per frame"
  results="$results $((program + wineserver + xvfb)) $shown"
done

# Per round: floor CPU, floor frames, saver CPU, saver frames.
awk -v results="$results" -v seconds="$seconds" -v stars="$stars" 'BEGIN {
  n = split(results, v, " ")
  for (i = 1; i < n; i += 4) {
    if (v[i + 1] == 0 || v[i + 3] == 0) { print "no frames were counted in a round"; exit 1 }
    floor_ms[++count] = v[i] / v[i + 1]
    saver_ms[count] = v[i + 2] / v[i + 3]
    floor_rate += v[i + 1] / seconds; saver_rate += v[i + 3] / seconds
    ratio[count] = saver_ms[count] / floor_ms[count]
    printf "round %d: floor %.2f ms, saver %.2f ms CPU per frame shown\n", count, floor_ms[count], saver_ms[count]
  }
  for (i = 1; i <= count; i++)
    for (j = i + 1; j <= count; j++)
      if (ratio[j] < ratio[i]) { t = ratio[i]; ratio[i] = ratio[j]; ratio[j] = t }
  line = ""
  for (i = 1; i <= count; i++) line = line sprintf(" %.2f", ratio[i])
  median = count % 2 ? ratio[(count + 1) / 2] : (ratio[count / 2] + ratio[count / 2 + 1]) / 2
  printf "frames shown per second (counted on the screen): floor %.2f, saver %.2f\n", floor_rate / count, saver_rate / count
  printf "ratio of CPU per frame shown, saver / floor, per round (sorted):%s\n", line
  printf "ratio saver / floor: %.2f (median of %d rounds; %d stars, 1920 x 1080)\n", median, count, stars
}'

# The repaint probe reads the same settings file.
(cd "$workdir" && exec "$COSMARA_WINE_RUN" "$repaint" "$warmup" "$seconds" </dev/null >repaint.out 2>repaint.log) ||
  { echo "the repaint probe failed: $(cat "$workdir/repaint.log")" >&2; exit 1; }
read -r _ paints _ frames _ width height _ asked _ changed _ <"$workdir/repaint.out"
awk -v paints="$paints" -v frames="$frames" -v width="$width" -v height="$height" -v asked="$asked" \
    -v changed="$changed" -v stars="$stars" 'BEGIN {
  if (paints == 0 || frames == 0) { print "the repaint probe saw no frame"; exit 1 }
  picture = width * height
  printf "repainted a frame: %.1f %% of the picture asked (%d paints), %.1f %% reported changed (%d frames): %.2f times the change (%d stars, %d x %d)\n",
    100 * asked / paints / picture, paints, 100 * changed / frames / picture, frames, asked / changed * frames / paints,
    stars, width, height
}'

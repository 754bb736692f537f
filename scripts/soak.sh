#!/usr/bin/env bash
# Runs the full-screen saver for a long time and watches it for leaks: its memory (VmRSS
# and RssAnon of the real wine64 process), its GDI objects (counted in its GDI handle
# table by the test driver), and the memory of the X server and the wineserver, where
# leaked windows, bitmaps or timers would pile up instead. Not part of scripts/test.sh.
#
#   SOAK_MINUTES   how long the saver runs (default 30)
#   SOAK_INTERVAL  seconds between samples (default 30)
#   SOAK_WARMUP    seconds before the figures count (default 60): the first frames,
#                  DCs and windows leave lasting objects and memory
#   SOAK_STARS     star count written to the settings file (default 10000)
#   SOAK_DISPLAY   X display number (default: the first free one)
#   SOAK_RSS_BOUND_KB  largest memory growth after warm-up still called flat (default 1024)
#   SOAK_GDI_BOUND     largest growth of the GDI count still called flat (default 8: paint
#                  DCs and the like come and go between samples)
#   COSMARA_BUILD  the win64 build to run (default build/win64; configured and built here)
#
# Writes build/soak/soak-<time>.csv and prints first, last, min, max and slope of every
# series after warm-up, then "verdict: flat" (exit 0) or "verdict: growing" (exit 1).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
cosmara_without_randomization "$@"
cd "$COSMARA_ROOT"

minutes=${SOAK_MINUTES:-30}
interval=${SOAK_INTERVAL:-30}
warmup=${SOAK_WARMUP:-60}
stars=${SOAK_STARS:-10000}
bound=${SOAK_RSS_BOUND_KB:-1024}
gdi_bound=${SOAK_GDI_BOUND:-8}
build=${COSMARA_BUILD:-$COSMARA_ROOT/build/win64}
out="$COSMARA_ROOT/build/soak"
scr="$build/app/Cosmara.scr"
driver="$build/tests/e2e/cosmara_driver.exe"

if [ ! -f "$build/build.ninja" ]; then
  cmake --preset win64 -B "$build" >/dev/null
fi
cmake --build "$build" -j2 --target Cosmara cosmara_driver >/dev/null

mkdir -p "$out/run"
csv="$out/soak-$(date +%Y%m%d-%H%M%S).csv"
saver_pid=
launcher_pid=

stop() {
  if [ -n "$launcher_pid" ] && kill -0 "$launcher_pid" 2>/dev/null; then
    kill "$launcher_pid" 2>/dev/null || true
  fi
  cosmara_session_stop
}
trap stop EXIT

drive() {
  "$COSMARA_WINE_RUN" "$driver" "$@" </dev/null 2>>"$out/driver.log"
}

json_field() {
  python3 -c 'import json, sys; print(json.load(sys.stdin)[sys.argv[1]])' "$1"
}

status_kb() {
  awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"
}

cosmara_session_start ${SOAK_DISPLAY:+--display "$SOAK_DISPLAY"} --prefix "$out/wineprefix"
if ! server_pid=$(cosmara_wineserver_pid); then
  echo "cannot find the wineserver of $WINEPREFIX" >&2
  exit 2
fi

# The GDI count must follow a known process before its figures mean anything.
check=$(drive gdi-check 100) || { echo "the GDI count does not follow a known process: $check" >&2; exit 2; }
echo "GDI count check (100 brushes made and deleted in a child): $check"

python3 -c 'import struct, sys; sys.stdout.buffer.write(struct.pack("<BBi", 1, 1, int(sys.argv[1])))' \
  "$stars" >"$out/run/Cosmara.ini"
(cd "$out/run" && exec "$COSMARA_WINE_RUN" "$scr" /s) </dev/null >"$out/saver.log" 2>&1 &
launcher_pid=$!
# The figures are those of the Wine process that runs the saver, the launcher's child.
saver_pid=$(cosmara_launched_pid "$launcher_pid") || { echo "the saver did not start" >&2; exit 2; }
window=$(drive find TForm1 20000 visible) || { echo "the saver window did not appear" >&2; exit 2; }
hwnd=$(json_field hwnd <<<"$window")
windows_pid=$(json_field pid <<<"$window")
if ! tr '\0' ' ' <"/proc/$saver_pid/cmdline" | grep -q 'Cosmara.scr /s'; then
  echo "process $saver_pid is not the saver" >&2
  exit 2
fi
read -r width height < <(python3 -c 'import json, sys; r = json.load(sys.stdin)["rect"]; print(r[2] - r[0], r[3] - r[1])' <<<"$window")
echo "saver: Unix pid $saver_pid, Windows pid $windows_pid, $stars stars on $width x $height," \
  "for $minutes min, a sample every $interval s, warm-up $warmup s"

# A corner of the picture's centre, where new stars are born every frame, tells whether
# the saver still draws. Only a small one: copying the whole screen makes Xvfb itself
# grow by about 1 MB a minute, which would hide what the saver does.
probe=($((width / 2 - 32)) $((height / 2 - 32)) 64 64)
echo "seconds,rss_kb,anon_kb,gdi,xvfb_rss_kb,wineserver_rss_kb,cpu_ticks,frame" >"$csv"
start=$(date +%s)
previous_frame=
for ((sample = 0; sample <= minutes * 60 / interval; sample++)); do
  delay=$((start + sample * interval - $(date +%s)))
  [ "$delay" -le 0 ] || sleep "$delay"
  now=$(date +%s)
  if ! kill -0 "$saver_pid" 2>/dev/null; then
    echo "the saver ended by itself after $((now - start)) s" >&2
    exit 2
  fi
  gdi=$(drive gdi "$windows_pid" | json_field gdi)
  frame=$(drive screen "${probe[@]}" | json_field hash)
  if [ "$frame" = "$previous_frame" ]; then
    echo "the screen did not change between two samples: the saver stopped drawing" >&2
    exit 2
  fi
  previous_frame=$frame
  echo "$((now - start)),$(status_kb "$saver_pid" VmRSS),$(status_kb "$saver_pid" RssAnon),$gdi,$(status_kb "$COSMARA_XVFB_PID" VmRSS),$(status_kb "$server_pid" VmRSS),$(cosmara_cpu_ticks "$saver_pid"),$frame" >>"$csv"
done

drive close "$hwnd" >/dev/null
code=0
wait "$launcher_pid" || code=$?
launcher_pid=
saver_pid=
echo "saver exit code: $code"
echo "CSV: $csv"

python3 - "$csv" "$warmup" "$bound" "$gdi_bound" "$code" "$(getconf CLK_TCK)" <<'EOF'
import csv
import sys

path = sys.argv[1]
warmup, bound, gdi_bound, code, ticks = map(int, sys.argv[2:])
rows = [r for r in csv.DictReader(open(path)) if int(r["seconds"]) >= warmup]
if len(rows) < 2:
    print(f"too few samples after the warm-up of {warmup} s")
    sys.exit(2)

series = [("saver RSS kB", "rss_kb", bound), ("saver anon kB", "anon_kb", bound), ("GDI objects", "gdi", gdi_bound),
          ("Xvfb RSS kB", "xvfb_rss_kb", bound), ("wineserver RSS kB", "wineserver_rss_kb", bound)]
t = [int(r["seconds"]) / 60 for r in rows]
mean_t = sum(t) / len(t)
print(f"after warm-up: {len(rows)} samples from {rows[0]['seconds']} s to {rows[-1]['seconds']} s")
print(f"{'':18} {'first':>8} {'last':>8} {'min':>8} {'max':>8} {'growth':>8} {'slope/min':>10}")
flat = code == 0
for name, key, limit in series:
    v = [int(r[key]) for r in rows]
    mean_v = sum(v) / len(v)
    slope = sum((a - mean_t) * (b - mean_v) for a, b in zip(t, v)) / sum((a - mean_t) ** 2 for a in t)
    growth = max(v) - v[0]
    flat = flat and growth <= limit
    print(f"{name:18} {v[0]:8} {v[-1]:8} {min(v):8} {max(v):8} {growth:8} {slope:10.1f}")
seconds = int(rows[-1]["seconds"]) - int(rows[0]["seconds"])
cpu = (int(rows[-1]["cpu_ticks"]) - int(rows[0]["cpu_ticks"])) / ticks
print(f"saver CPU after warm-up: {100 * cpu / seconds:.0f} % of one core")
print(f"bounds: growth (max - first after warm-up) at most {bound} kB of memory and {gdi_bound} GDI objects;"
      " saver exit code 0")
print("verdict:", "flat" if flat else "growing")
sys.exit(0 if flat else 1)
EOF

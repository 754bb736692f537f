#!/usr/bin/env bash
# Builds Cosmara.scr (64-bit) and runs it under Wine. Arguments are the saver's own
# switches; none means "/s", full screen. With a DISPLAY the saver runs there until you
# close it. Without one it runs for a few seconds on a virtual display and leaves a
# screenshot in build/run/saver.png.
# The working directory is build/run, so the settings dialog's Cosmara.ini stays there.
set -euo pipefail
# "--linux [options]": the X11 edition, natively, instead (scripts/linux-run.sh).
if [ "${1:-}" = --linux ]; then
  shift
  exec bash "$(dirname "${BASH_SOURCE[0]}")/linux-run.sh" "$@"
fi
# "--web [port]": the web page, served on 127.0.0.1 (scripts/web-run.sh).
if [ "${1:-}" = --web ]; then
  shift
  exec bash "$(dirname "${BASH_SOURCE[0]}")/web-run.sh" "$@"
fi
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
cosmara_without_randomization "$@"
cd "$COSMARA_ROOT"

bash scripts/setup.sh run-windows
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j2 --target Cosmara
scr="$COSMARA_ROOT/build/win64/app/Cosmara.scr"
[ $# -gt 0 ] || set -- /s

mkdir -p build/run

if [ -n "${DISPLAY:-}" ]; then
  # Your own display: only the prefix and its wineserver are ours.
  trap cosmara_stop_wine EXIT
  cosmara_make_prefix "$COSMARA_PREFIXES/run"
  cd build/run
  code=0
  "$COSMARA_WINE_RUN" "$scr" "$@" || code=$?
  exit "$code"
fi

seconds=${COSMARA_RUN_SECONDS:-4}
# Not over the README's own picture: a first run leaves the checkout as it was.
shot="$COSMARA_ROOT/build/run/saver.png"
trap cosmara_session_stop EXIT
cosmara_session_start --prefix "$COSMARA_PREFIXES/run"
echo "no DISPLAY: running Cosmara.scr $* on the virtual display $DISPLAY for $seconds s"
(cd build/run && exec "$COSMARA_WINE_RUN" "$scr" "$@" </dev/null >saver.log 2>&1) &
saver=$!
sleep "$seconds"
xwd -root -silent | convert xwd:- "png:$shot"
echo "screenshot: $shot"
# A key press closes the full-screen saver; anything still running then is stopped.
xdotool key Escape
for _ in $(seq 50); do
  kill -0 "$saver" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$saver" 2>/dev/null; then
  kill "$saver" 2>/dev/null || true
fi
code=0
wait "$saver" || code=$?
echo "Cosmara.scr ended with exit code $code"

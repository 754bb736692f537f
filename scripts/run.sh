#!/usr/bin/env bash
# Builds Cosmara.scr (64-bit) and runs it under Wine. Arguments are the saver's own
# switches; none means "/s", full screen. With a DISPLAY the saver runs there until you
# close it. Without one it runs for a few seconds on a virtual display and leaves a
# screenshot in docs/screenshots/saver.png.
# The working directory is build/run, so the settings dialog's Cosmara.ini stays there.
set -euo pipefail
# "--linux [options]": the native Linux edition instead (scripts/linux-run.sh).
if [ "${1:-}" = --linux ]; then
  shift
  exec bash "$(dirname "${BASH_SOURCE[0]}")/linux-run.sh" "$@"
fi
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
cd "$COSMARA_ROOT"

bash scripts/setup.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j2 --target Cosmara
scr="$COSMARA_ROOT/build/win64/app/Cosmara.scr"
[ $# -gt 0 ] || set -- /s

trap 'cosmara_stop_wine; cosmara_stop_xvfb' EXIT
mkdir -p build/run

if [ -n "${DISPLAY:-}" ]; then
  cosmara_make_prefix "$COSMARA_ROOT/build/wine/run"
  cd build/run
  code=0
  "$WINE64" "$scr" "$@" || code=$?
  exit "$code"
fi

seconds=${COSMARA_RUN_SECONDS:-4}
shot="$COSMARA_ROOT/docs/screenshots/saver.png"
cosmara_start_xvfb
cosmara_make_prefix "$COSMARA_ROOT/build/wine/run"
echo "no DISPLAY: running Cosmara.scr $* on the virtual display $DISPLAY for $seconds s"
(cd build/run && exec "$WINE64" "$scr" "$@" </dev/null >saver.log 2>&1) &
saver=$!
sleep "$seconds"
mkdir -p "$(dirname "$shot")"
xwd -root -silent | convert xwd:- "png:$shot"
echo "screenshot: ${shot#"$COSMARA_ROOT"/}"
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

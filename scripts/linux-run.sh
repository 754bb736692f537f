#!/usr/bin/env bash
# Builds the X11 edition (the optimised `cosmara` hack) and runs it with the
# given options. With a DISPLAY it opens its own window there (or draws where
# --root/--window-id say) until q, Escape or closing it. Without one it draws on
# the root window of a virtual display for a few seconds and leaves a screenshot
# in build/run/linux.png.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/display-env.sh"
cd "$COSMARA_ROOT"

bash scripts/setup.sh run-linux
cmake --preset linux >/dev/null
cmake --build --preset linux -j2 --target cosmara
hack="$COSMARA_ROOT/build/linux/x11/cosmara"

if [ -n "${DISPLAY:-}" ]; then
  exec "$hack" "$@"
fi

seconds=${COSMARA_RUN_SECONDS:-4}
shot="$COSMARA_ROOT/build/run/linux.png"
trap cosmara_stop_xvfb EXIT
cosmara_start_xvfb "" 1920x1080 -wr
[ $# -gt 0 ] || set -- --root
echo "no DISPLAY: running cosmara $* on the virtual display $DISPLAY for $seconds s"
"$hack" "$@" &
pid=$!
sleep "$seconds"
mkdir -p "$(dirname "$shot")"
xwd -root -silent | convert xwd:- "png:$shot"
echo "screenshot: $shot"
kill -TERM "$pid" 2>/dev/null || true
code=0
wait "$pid" || code=$?
echo "cosmara ended with exit code $code"
exit "$code"

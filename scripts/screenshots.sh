#!/usr/bin/env bash
# Takes the README's pictures of the real program under Wine on a virtual display:
# docs/screenshots/dialog.png (the settings dialog) and docs/screenshots/saver.png (the
# running saver). Uses what the win64 preset built (COSMARA_SCR64 and COSMARA_DRIVER
# override the programs); COSMARA_DISPLAY picks the display number, COSMARA_PREFIX the
# Wine prefix (default build/wine/screenshots, kept between runs).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
cosmara_without_randomization "$@"
cd "$COSMARA_ROOT"

scr=${COSMARA_SCR64:-$COSMARA_ROOT/build/win64/app/Cosmara.scr}
driver=${COSMARA_DRIVER:-$COSMARA_ROOT/build/win64/tests/e2e/cosmara_driver.exe}
out=$COSMARA_ROOT/docs/screenshots
for program in "$scr" "$driver"; do
  [ -f "$program" ] || { echo "$program is missing: build the win64 preset first" >&2; exit 1; }
done
# The programs run in a directory of their own (no settings file there).
scr=$(realpath "$scr")
driver=$(realpath "$driver")

work=$(mktemp -d)
program_pid=
finish() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
  cosmara_session_stop
  rm -rf "$work"
}
trap finish EXIT
cosmara_session_start ${COSMARA_DISPLAY:+--display "$COSMARA_DISPLAY"} \
  --prefix "${COSMARA_PREFIX:-$COSMARA_PREFIXES/screenshots}"
mkdir -p "$out"

# The rectangle of the first visible window of a class, as x y width height.
window_rect() {
  "$COSMARA_WINE_RUN" "$driver" find "$1" 20000 visible </dev/null |
    python3 -c 'import json, sys; l, t, r, b = json.load(sys.stdin)["rect"]; print(l, t, r - l, b - t)'
}

# Until the window's caption is $2, for at most 20 s.
wait_for_caption() {
  local i
  for i in $(seq 200); do
    "$COSMARA_WINE_RUN" "$driver" find "$1" 1000 visible </dev/null | grep -q "\"text\": \"$2\"" && return 0
    sleep 0.1
  done
  echo "the $1 window never showed the caption $2" >&2
  return 1
}

# The screen into the file $1, treated with the convert options that follow.
shoot() {
  local file=$1
  shift
  xwd -root -silent | convert xwd:- "$@" "$file"
  echo "wrote $file"
}

# The dialog with the defaults (no settings file): 5000 coloured, rotating stars behind
# the English About text. The pointer rests away from it.
xdotool mousemove 0 0
(cd "$work" && exec "$COSMARA_WINE_RUN" "$scr" </dev/null >/dev/null 2>&1) &
program_pid=$!
wait_for_caption TForm3 "About Cosmara XE"
read -r x y width height < <(window_rect TForm3)
# The stars need a moment to spread out from the centre.
sleep 3
shoot "$out/dialog.png" -crop "${width}x${height}+${x}+${y}" +repage
xdotool key Escape
wait "$program_pid" || true
program_pid=

# The saver, full screen, at half size. All stars start at once from the centre; only
# after some 20 s have they been born again at different times and fill the screen,
# pixels near the centre and coloured discs further out.
(cd "$work" && exec "$COSMARA_WINE_RUN" "$scr" /s </dev/null >/dev/null 2>&1) &
program_pid=$!
window_rect TForm1 >/dev/null
sleep 25
shoot "$out/saver.png" -resize 50%
xdotool key Escape
wait "$program_pid" || true
program_pid=

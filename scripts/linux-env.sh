# Sourced by the Linux edition's scripts: a virtual display of their own.
# shellcheck shell=bash

COSMARA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
COSMARA_LINUX_XVFB_PID=

# Starts Xvfb on a free display of the given size (default 1920x1080x24) and
# exports DISPLAY.
cosmara_linux_start_xvfb() {
  local screen=${1:-1920x1080x24} fdfile i
  fdfile=$(mktemp)
  Xvfb -screen 0 "$screen" -noreset -nolisten tcp -displayfd 3 3>"$fdfile" >/dev/null 2>&1 &
  COSMARA_LINUX_XVFB_PID=$!
  for i in $(seq 100); do
    [ -s "$fdfile" ] && break
    kill -0 "$COSMARA_LINUX_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$fdfile" ]; then
    echo "Xvfb did not start" >&2
    rm -f "$fdfile"
    return 1
  fi
  export DISPLAY=":$(head -n1 "$fdfile")"
  rm -f "$fdfile"
}

cosmara_linux_stop_xvfb() {
  if [ -n "$COSMARA_LINUX_XVFB_PID" ]; then
    kill "$COSMARA_LINUX_XVFB_PID" 2>/dev/null || true
    wait "$COSMARA_LINUX_XVFB_PID" 2>/dev/null || true
    COSMARA_LINUX_XVFB_PID=
  fi
}

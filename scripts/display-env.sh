# A virtual X display of our own (Xvfb) and the CPU time of the programs on it: the one
# display starter of the Wine sessions (wine-env.sh sources this file), the Linux
# edition's scripts and the end-to-end tests (tests/support/testbed.py).
# Source it; sourcing only defines paths and functions and runs nothing.
# shellcheck shell=bash

# Found without starting a process: the Wine launcher sources this file for every program.
cosmara_here=${BASH_SOURCE[0]%/*}
[ "$cosmara_here" != "${BASH_SOURCE[0]}" ] || cosmara_here=.
[[ $cosmara_here == /* ]] || cosmara_here=$PWD/$cosmara_here
cosmara_here=${cosmara_here%/.}
if [[ $cosmara_here == */scripts ]]; then
  COSMARA_ROOT=${cosmara_here%/scripts}
else
  COSMARA_ROOT=$cosmara_here/..
fi
unset cosmara_here

# cosmara_seconds N: N seconds of waiting on an ordinary machine, times
# COSMARA_TIMEOUT_SCALE (default 1; the pytest helpers read the same setting), rounded up.
# Every waiting limit of the scripts goes through it, so a slow machine lengthens them all
# with one setting.
cosmara_seconds() {
  awk -v n="$1" -v s="${COSMARA_TIMEOUT_SCALE:-1}" \
    'BEGIN { if (s + 0 <= 0) s = 1; t = n * s; printf "%d\n", (t == int(t)) ? t : int(t) + 1 }'
}

# User plus system CPU time of the given processes together, in clock ticks.
cosmara_cpu_ticks() {
  local total=0 pid fields
  for pid in "$@"; do
    # The command name in field 2 may hold blanks; count the fields after its ")".
    fields=$(sed 's/^.*) //' "/proc/$pid/stat")
    total=$((total + $(awk '{print $12 + $13}' <<<"$fields")))
  done
  echo "$total"
}

# cosmara_start_xvfb [NUMBER] [SCREEN] [XVFB OPTION...]
# Starts Xvfb on display NUMBER (empty: the first free one) with a screen of SCREEN
# (WxH, default 1920x1080, or WxHxDEPTH; the depth is 24 unless given) and the further
# options given (e.g. -wr: a white root, which shows at once whatever a window fails to
# cover), and points DISPLAY at it. -noreset keeps pointer positions when the last client
# leaves.
cosmara_start_xvfb() {
  local number=${1:-} screen=${2:-1920x1080} log="${COSMARA_XVFB_LOG:-/dev/null}" fdfile i
  shift 2 || shift $#
  [[ $screen == *x*x* ]] || screen=${screen}x24
  fdfile=$(mktemp)
  Xvfb ${number:+":$number"} -screen 0 "$screen" -noreset -nolisten tcp "$@" -displayfd 3 \
    3>"$fdfile" >"$log" 2>&1 </dev/null &
  COSMARA_XVFB_PID=$!
  # Xvfb writes the display number once it accepts clients.
  for i in $(seq 100); do
    [ -s "$fdfile" ] && break
    kill -0 "$COSMARA_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$fdfile" ]; then
    echo "Xvfb did not start${number:+ on :$number}" >&2
    rm -f "$fdfile"
    cosmara_stop_xvfb
    return 1
  fi
  export DISPLAY=":$(head -n1 "$fdfile")"
  export COSMARA_XVFB_PID
  rm -f "$fdfile"
}

cosmara_stop_xvfb() {
  local i
  if [ -n "${COSMARA_XVFB_PID:-}" ]; then
    kill "$COSMARA_XVFB_PID" 2>/dev/null || true
    # A display started by another process (wine-session.sh) is no child of ours.
    for i in $(seq 50); do
      kill -0 "$COSMARA_XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    wait "$COSMARA_XVFB_PID" 2>/dev/null || true
    COSMARA_XVFB_PID=
  fi
}

#!/usr/bin/env bash
# Starts a Windows program (64-bit, or 32-bit where the prefix has that side) under Wine
# in the current session and ends with its exit code. ctest uses it as the emulator of
# the cross builds; the end-to-end tests and the scripts start their programs with it.
#
# Now and then Wine fails to start a program at all (see cosmara_randomization_off in
# wine-env.sh): exit code 1, and not one byte of output, since WINEDEBUG=-all hides
# Wine's own message. Such a start, and no other, is made once more, and a line on
# standard error says so. COSMARA_RETRY_LOG, where set, names a file that gets one line
# per retry, for the test command's summary.
#
# Usage: wine-run.sh PROGRAM [ARGUMENTS...]
set -u
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
cosmara_without_randomization "$@"

child=
work=
trap '[ -z "$child" ] || kill "$child" 2>/dev/null; exit 143' TERM INT HUP
trap '[ -z "$work" ] || rm -rf "$work"' EXIT

# Output written to regular files (the end-to-end tests' logs) is seen by their size
# and left where it is, so that a long-running program's output can be read while it
# runs. Other output (ctest's pipes, a terminal, /dev/null) goes through files of our own
# and is passed on when the program ends.
regular() { [ -f "/proc/$$/fd/$1" ]; }
size() { stat -L -c %s "/proc/$$/fd/$1"; }

start() {
  local code
  if regular 1 && regular 2; then
    local before=$(($(size 1) + $(size 2)))
    # Given explicitly: a job in the background would otherwise read from /dev/null.
    "$WINE64" "$@" <&0 &
    child=$!
    wait "$child"
    code=$?
    child=
    silent=$(( $(size 1) + $(size 2) == before ))
  else
    [ -n "$work" ] || work=$(mktemp -d)
    "$WINE64" "$@" <&0 >"$work/out" 2>"$work/err" &
    child=$!
    wait "$child"
    code=$?
    child=
    cat "$work/out"
    cat "$work/err" >&2
    silent=$([ -s "$work/out" ] || [ -s "$work/err" ] && echo 0 || echo 1)
  fi
  return "$code"
}

silent=0
start "$@"
code=$?
if [ "$code" -eq 1 ] && [ "$silent" -eq 1 ]; then
  line="wine: start failed before the program ran (exit 1, no output); starting it again: $*"
  echo "$line" >&2
  [ -z "${COSMARA_RETRY_LOG:-}" ] || echo "$(date -u +%T) $line" >>"$COSMARA_RETRY_LOG"
  start "$@"
  code=$?
fi
exit "$code"

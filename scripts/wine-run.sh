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

# Output written to regular files (the end-to-end tests' logs) is seen by how far the
# program moved their shared file offsets, and left where it is, so that a long-running
# program's output can be read while it runs. Other output (ctest's pipes, a terminal,
# /dev/null) goes through files of our own and is passed on when the program ends.
# Builtins only on the way: a process costs tens of milliseconds on a busy machine, and
# the tests start thousands of programs.
start() {
  local code
  if [ -f "/proc/$$/fd/1" ] && [ -f "/proc/$$/fd/2" ]; then
    # The first line of fdinfo is "pos: <offset>".
    local out err
    read -r _ out <"/proc/$$/fdinfo/1"
    read -r _ err <"/proc/$$/fdinfo/2"
    # Given explicitly: a job in the background would otherwise read from /dev/null.
    "$WINE64" "$@" <&0 &
    child=$!
    wait "$child"
    code=$?
    child=
    local out_after err_after
    read -r _ out_after <"/proc/$$/fdinfo/1"
    read -r _ err_after <"/proc/$$/fdinfo/2"
    silent=$(( out_after == out && err_after == err ))
  else
    [ -n "$work" ] || work=$(mktemp -d)
    "$WINE64" "$@" <&0 >"$work/out" 2>"$work/err" &
    child=$!
    wait "$child"
    code=$?
    child=
    silent=1
    if [ -s "$work/out" ] || [ -s "$work/err" ]; then silent=0; fi
    cat "$work/out"
    cat "$work/err" >&2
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

#!/usr/bin/env bash
# A Wine session (scripts/wine-env.sh) for programs that are not shell scripts, such as
# the end-to-end tests.
#   wine-session.sh start [cosmara_session_start options]
#       starts one and prints its environment as NAME=VALUE lines; it runs on after this
#       script has ended
#   wine-session.sh stop
#       ends the session named by that environment (WINEPREFIX, COSMARA_XVFB_PID)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
cosmara_without_randomization "$@"

case ${1:-} in
  start)
    shift
    cosmara_session_start "$@" >&2
    for name in DISPLAY WINEPREFIX WINEDEBUG WINEDLLOVERRIDES WINELOADER WINESERVER WINE64 WINE32 \
                COSMARA_WINE_RUN COSMARA_XVFB_PID COSMARA_SESSION; do
      printf '%s=%s\n' "$name" "${!name}"
    done
    ;;
  stop)
    cosmara_session_stop
    ;;
  *)
    echo "usage: wine-session.sh start [options] | stop" >&2
    exit 2
    ;;
esac

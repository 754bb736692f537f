#!/usr/bin/env bash
# Runs the end-to-end tests alone, in a Wine session of their own, against what the win64
# preset built. Arguments go to pytest (e.g. -k wheel). COSMARA_DISPLAY picks the display
# number; COSMARA_PREFIX the Wine prefix (default build/wine/e2e, kept between runs).
# The 32-bit programs' tests (marker wine32) are left to scripts/test.sh unless asked for.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
cosmara_without_randomization "$@"
cd "$COSMARA_ROOT"

trap cosmara_session_stop EXIT
cosmara_session_start ${COSMARA_DISPLAY:+--display "$COSMARA_DISPLAY"} \
  --prefix "${COSMARA_PREFIX:-$COSMARA_PREFIXES/e2e}"
/usr/bin/python3 -m pytest -p no:cacheprovider tests/e2e "$@"

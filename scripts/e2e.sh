#!/usr/bin/env bash
# Runs the end-to-end tests alone, on a virtual display of their own, against what the
# win64 preset built. Arguments go to pytest (e.g. -k wheel). COSMARA_DISPLAY picks the
# display number; COSMARA_PREFIX the Wine prefix (default build/wine/e2e, kept between runs).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
cd "$COSMARA_ROOT"

trap 'cosmara_stop_wine; cosmara_stop_xvfb' EXIT
cosmara_start_xvfb "${COSMARA_DISPLAY:-}"
cosmara_make_prefix "${COSMARA_PREFIX:-$COSMARA_ROOT/build/wine/e2e}"
cosmara_start_wine
/usr/bin/python3 -m pytest -p no:cacheprovider tests/e2e "$@"

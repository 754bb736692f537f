#!/usr/bin/env bash
# Figures of the web page from one run of headless Chromium: the folder's
# compressed transfer size, navigation to first frame, and CPU per frame at
# 1920 x 1080 as a ratio to a floor page (bench/web/bench_web.py).
#   scripts/bench-web.sh [seconds a measurement] [rounds] [stars]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
cmake --preset web >/dev/null
cmake --build --preset web -j2 >&2
exec /usr/bin/python3 bench/web/bench_web.py "$@"

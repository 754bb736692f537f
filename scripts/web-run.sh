#!/usr/bin/env bash
# Builds the web page (the web preset) and serves build/web/site on 127.0.0.1,
# printing the address; Ctrl-C stops it. Without a DISPLAY it loads the page in
# headless Chromium instead, saves a screenshot to build/run/web.png and stops.
#   scripts/run.sh --web [port]        (default 8022; 0 picks a free one)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
port=${1:-8022}

bash scripts/setup.sh run-web
cmake --preset web >/dev/null
cmake --build --preset web -j2
mkdir -p build/run

if [ -n "${DISPLAY:-}" ]; then
  echo "serving build/web/site; Ctrl-C stops it"
  exec /usr/bin/python3 tests/web/webbed.py serve "$port"
fi
shot="$root/build/run/web.png"
/usr/bin/python3 tests/web/webbed.py screenshot "$shot"
echo "screenshot: $shot"

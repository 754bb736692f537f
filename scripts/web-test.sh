#!/usr/bin/env bash
# The web edition's stage: builds the page (the web preset, emscripten) and the
# native side of the frame comparison, then runs tests/web in headless Chromium,
# the page served on 127.0.0.1 only.
#   scripts/web-test.sh [JUnit XML to write, default build/test-results/web.xml]
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
report=${1:-$root/build/test-results/web.xml}
mkdir -p "$(dirname "$report")"

if ! { cmake --preset web >/dev/null && cmake --build --preset web -j2; }; then
  echo "building the web edition failed"
  exit 1
fi
echo "page: build/web/site"

# The WebAssembly build's frames are compared with the native build's; without
# a native build the comparison is skipped, with the reason.
if [ -f build/native/build.ninja ] || cmake --preset native >/dev/null; then
  cmake --build --preset native -j2 --target cosmara_frame_digest || echo "the native frame comparison did not build"
fi

timeout 900 /usr/bin/python3 -m pytest -p no:cacheprovider -q -rs tests/web --junitxml="$report" \
  -o junit_suite_name=web

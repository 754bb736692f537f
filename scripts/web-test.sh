#!/usr/bin/env bash
# The web edition's stage: builds the page and the tests' own module (the web
# preset, emscripten) and the native side of the frame comparison, installs
# Lighthouse from npm into build/lighthouse at the version
# tests/web/lighthouse pins, then runs tests/web in headless Chromium, and
# its main paths in headless Firefox ESR and in WebKitGTK (on an Xvfb the
# tests start), the page served on 127.0.0.1 only.
#   scripts/web-test.sh [JUnit XML to write, default build/test-results/web.xml]
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
source "$root/scripts/display-env.sh"
report=${1:-$root/build/test-results/web.xml}
mkdir -p "$(dirname "$report")"

if ! { cmake --preset web >/dev/null && cmake --build --preset web -j2; }; then
  echo "building the web edition failed"
  exit 1
fi
echo "page: build/web/site; the tests' module: build/web/test-site"

# The WebAssembly build's frames are compared with the native build's; without
# a native build the comparison is skipped, with the reason.
if [ -f build/native/build.ninja ] || cmake --preset native >/dev/null; then
  cmake --build --preset native -j2 --target cosmara_frame_digest || echo "the native frame comparison did not build"
fi

# Lighthouse, installed again only when the lock changes. Its test fails,
# rather than being skipped, when it cannot be had.
audit=$root/build/lighthouse
if ! cmp -s tests/web/lighthouse/package-lock.json "$audit/package-lock.json" ||
   [ ! -e "$audit/node_modules/.bin/lighthouse" ]; then
  started=$SECONDS
  rm -rf "$audit"
  mkdir -p "$audit"
  cp tests/web/lighthouse/package.json tests/web/lighthouse/package-lock.json "$audit"
  if (cd "$audit" && npm ci --no-audit --no-fund --loglevel=error); then
    echo "Lighthouse installed in build/lighthouse in $((SECONDS - started)) s (node $(node --version))"
  else
    echo "installing Lighthouse with npm failed"
  fi
fi
export COSMARA_LIGHTHOUSE=$audit COSMARA_LIGHTHOUSE_REQUIRED=1
rm -f "$audit/scores.txt"

timeout "$(cosmara_seconds 1200)" /usr/bin/python3 -m pytest -p no:cacheprovider -q -rs tests/web --junitxml="$report" \
  -o junit_suite_name=web
status=$?
[ ! -f "$audit/scores.txt" ] || cat "$audit/scores.txt"
exit $status

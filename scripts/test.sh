#!/usr/bin/env bash
# The project's test command. On a Debian 12 machine, as root: installs what is missing,
# builds the native, win64 and win32 presets, runs the native unit tests (with ASan and
# UBSan), the cross-built unit tests under Wine and the end-to-end tests of Cosmara.scr,
# on a virtual display of its own, the Linux edition (scripts/linux-test.sh), and ends
# with "N passed, M failed".
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
cd "$COSMARA_ROOT"

results="$COSMARA_ROOT/build/test-results"
broken=0
built=()

note() { printf '\n== %s (%d s)\n' "$*" "$SECONDS"; }

# Every Wine process of our prefix, then our X server; also when interrupted.
trap 'cosmara_stop_wine; cosmara_stop_xvfb' EXIT

note "setup"
if ! bash scripts/setup.sh; then
  echo "scripts/setup.sh failed"
  echo "0 passed, 1 failed"
  exit 1
fi

rm -rf "$results"
mkdir -p "$results"

for preset in native win64 win32; do
  note "build $preset"
  if cmake --preset "$preset" >"$results/configure-$preset.log" 2>&1 &&
     cmake --build --preset "$preset" -j2; then
    built+=("$preset")
  else
    tail -n 40 "$results/configure-$preset.log"
    echo "building the $preset preset failed"
    broken=$((broken + 1))
  fi
done

is_built() { [[ " ${built[*]} " == *" $1 "* ]]; }

# A suite that ends without its report (crashed, timed out) counts as one failure.
report_or_broken() {
  if [ ! -s "$1" ]; then
    echo "no report $1"
    broken=$((broken + 1))
  fi
}

ctest_suite() {
  local preset=$1 retry=()
  # Under a loaded machine a Wine process now and then ends at start, before the
  # test program has printed a line; such a case gets one more run. A test that
  # fails for real fails both times.
  [ "$preset" = native ] || retry=(--repeat until-pass:2)
  ctest --test-dir "build/$preset" --output-on-failure --timeout 300 "${retry[@]}" \
    --output-junit "$results/unit-$preset.xml" || true
  report_or_broken "$results/unit-$preset.xml"
}

if is_built native; then
  note "unit tests (native, sanitizers)"
  ctest_suite native
fi

note "Linux edition (the cosmara hack, end-to-end and in XScreenSaver)"
bash scripts/linux-test.sh "$results/linux-e2e.xml" || true
report_or_broken "$results/linux-e2e.xml"

note "fuzzing the settings file (${FUZZ_SECONDS:-60} s, sanitizers)"
bash scripts/fuzz.sh "$results/fuzz.xml" || true
report_or_broken "$results/fuzz.xml"

if is_built win64 || is_built win32; then
  note "virtual display and Wine prefix"
  if cosmara_start_xvfb && cosmara_make_prefix "$COSMARA_ROOT/build/wine/test" fresh &&
     cosmara_start_wine; then
    echo "DISPLAY=$DISPLAY WINEPREFIX=$WINEPREFIX"
    if cosmara_randomization_off; then
      echo "address randomization is off for Wine"
    else
      echo "address randomization is on: a rare Wine start may fail (see scripts/wine-env.sh)"
    fi
  else
    echo "could not start Xvfb or make the Wine prefix"
    broken=$((broken + 1))
    built=(native)
  fi
fi

if is_built win64; then
  note "unit tests (win64, under Wine)"
  ctest_suite win64
fi

if is_built win32; then
  note "unit tests (win32, under Wine)"
  if cosmara_wine32_works; then
    ctest_suite win32
  else
    echo "skipped: this machine cannot run 32-bit Wine ($WINE32 --version fails);" \
         "the 32-bit build is only checked statically here"
  fi
fi

if is_built win64; then
  note "end-to-end tests (Cosmara.scr under Wine)"
  timeout 1200 /usr/bin/python3 -m pytest -p no:cacheprovider -q -rs tests/e2e \
    --junitxml="$results/e2e.xml" || true
  report_or_broken "$results/e2e.xml"
  # Tests are done with the display and the prefix; the trap would do it as well.
  cosmara_stop_wine
fi

note "summary"
reports=("$results"/*.xml)
[ -e "${reports[0]}" ] || reports=()
/usr/bin/python3 scripts/junit_summary.py --broken "$broken" "${reports[@]}"

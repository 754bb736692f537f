#!/usr/bin/env bash
# The project's test command. On a Debian 12 machine, as root: installs what is missing,
# builds the native, win64 and win32 presets, runs the native unit tests (with ASan and
# UBSan), the 64-bit unit tests under Wine and the end-to-end tests of Cosmara.scr in a
# Wine session of its own, the Windows Installer packages and the release folder
# (scripts/msi-test.sh, a fresh prefix of their own), then the 32-bit smoke tests and unit
# tests in a second session while 32-bit programs can run (qemu-i386 through
# binfmt_misc), and ends with
# "N passed, M failed" (", K skipped" when some were, with the reasons on the lines
# before). The X11 edition's tests run from scripts/linux-test.sh, the Wayland
# edition's from scripts/wayland-test.sh, the settings window's from
# scripts/desktop-test.sh, the web edition's from scripts/web-test.sh.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
cosmara_without_randomization "$@"
cd "$COSMARA_ROOT"

results="$COSMARA_ROOT/build/test-results"
broken=0
built=()

note() { printf '\n== %s (%d s)\n' "$*" "$SECONDS"; }

# Every Wine process of our prefix, then our X server, and 32-bit programs off again;
# also when interrupted.
trap 'cosmara_session_stop; cosmara_i386 off' EXIT
# The entry for 32-bit programs is on only while they run (see cosmara_i386); left on,
# it would make the 64-bit prefix build a 32-bit side as well.
cosmara_i386 off

note "setup"
if ! bash scripts/setup.sh; then
  echo "scripts/setup.sh failed"
  echo "0 passed, 1 failed"
  exit 1
fi

rm -rf "$results"
mkdir -p "$results"
# wine-run.sh notes each start of a Wine program that it had to make again.
export COSMARA_RETRY_LOG="$results/wine-retries.log"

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

# A report of one skipped case, for a suite that cannot run here.
skipped_suite() {
  local report=$1 name=$2 why=$3
  why=$(sed 's/&/\&amp;/g; s/</\&lt;/g; s/"/\&quot;/g' <<<"$3")
  cat >"$report" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="$name" tests="1" skipped="1">
  <testcase classname="win32" name="$name"><skipped message="$why"/></testcase>
</testsuite>
XML
}

# A suite that ends without its report (crashed, timed out) counts as one failure.
report_or_broken() {
  if [ ! -s "$1" ]; then
    echo "no report $1"
    broken=$((broken + 1))
  fi
}

ctest_suite() {
  local preset=$1
  ctest --test-dir "build/$preset" --output-on-failure --timeout 300 \
    --output-junit "$results/unit-$preset.xml" || true
  report_or_broken "$results/unit-$preset.xml"
}

if is_built native; then
  note "unit tests (native, sanitizers)"
  ctest_suite native
fi

note "X11 edition and the .deb (the cosmara hack, end-to-end and in XScreenSaver)"
bash scripts/linux-test.sh "$results/linux-e2e.xml" || true
report_or_broken "$results/linux-e2e.xml"

note "web edition (the page in headless Chromium)"
bash scripts/web-test.sh "$results/web.xml" || true
report_or_broken "$results/web.xml"
note "Wayland edition (cosmara-wayland on six real headless desktops: sway, KWin, GNOME Shell, phoc, cage, weston)"
bash scripts/wayland-test.sh "$results/wayland-e2e.xml" || true
report_or_broken "$results/wayland-e2e.xml"
note "settings window (cosmara-settings on sway, GNOME Shell and phoc at a phone's size, through AT-SPI)"
bash scripts/desktop-test.sh "$results/desktop-e2e.xml" || true
report_or_broken "$results/desktop-e2e.xml"

note "fuzzing the settings file (${FUZZ_SECONDS:-60} s, sanitizers)"
bash scripts/fuzz.sh "$results/fuzz.xml" || true
report_or_broken "$results/fuzz.xml"

if is_built win64; then
  note "Wine session (virtual display, fresh prefix, wineserver)"
  if cosmara_session_start --prefix "$COSMARA_PREFIXES/test" --fresh; then
    echo "DISPLAY=$DISPLAY WINEPREFIX=$WINEPREFIX"
    if cosmara_randomization_off; then
      echo "address randomization is off for Wine"
    else
      echo "address randomization is on: now and then Wine fails to start a program (see scripts/wine-run.sh)"
    fi
    note "unit tests (win64, under Wine)"
    ctest_suite win64

    note "end-to-end tests (Cosmara.scr under Wine)"
    timeout 2700 /usr/bin/python3 -m pytest -p no:cacheprovider -q -rs -m "not wine32" tests/e2e \
      --junitxml="$results/e2e.xml" || true
    report_or_broken "$results/e2e.xml"
  else
    echo "could not start the Wine session"
    broken=$((broken + 1))
  fi
  cosmara_session_stop
fi

if is_built win64; then
  note "Windows Installer packages (tables, signing, the release folder, installs under Wine)"
  # A fresh 64-bit prefix of their own; the release step reuses what was built above.
  timeout 1800 bash scripts/msi-test.sh "$results/msi.xml" || true
  report_or_broken "$results/msi.xml"
fi

# One start of a cross-built GoogleTest program for all its cases, with a JUnit report:
# under qemu-i386 each start costs about a minute, too much for one per case.
gtest_run() {
  local report=$1
  shift
  "$COSMARA_WINE_RUN" "$@" --gtest_brief=1 --gtest_output="xml:Z:$report" </dev/null || true
  report_or_broken "$report"
}

if is_built win32 && is_built win64; then
  note "32-bit programs under Wine (qemu-i386)"
  started=$SECONDS
  # Asked here, with the entry on; the answer, in COSMARA_NO_WINE32, goes on to pytest,
  # which then does not ask again.
  unset COSMARA_NO_WINE32
  if why=$(cosmara_i386 setup) && cosmara_i386 on && cosmara_wine32; then
    if cosmara_session_start --prefix "$COSMARA_PREFIXES/test32" --fresh; then
      echo "session with a 32-bit side ready after $((SECONDS - started)) s"
      step=$SECONDS
      timeout 1800 /usr/bin/python3 -m pytest -p no:cacheprovider -q -rs -m wine32 tests/e2e \
        --junitxml="$results/e2e-win32.xml" || true
      report_or_broken "$results/e2e-win32.xml"
      echo "32-bit end-to-end tests took $((SECONDS - step)) s"
      step=$SECONDS
      # All cases in one start, the 16000 x 12000 picture included: there it expects the
      # bitmap error, and the emulated process ends normally after it.
      gtest_run "$results/unit-win32.xml" build/win32/tests/unit/cosmara_unit_tests.exe
      echo "32-bit unit tests took $((SECONDS - step)) s"
    else
      echo "could not start the Wine session for 32-bit programs"
      broken=$((broken + 1))
    fi
    cosmara_session_stop
  else
    why=${why:-$COSMARA_NO_WINE32}
    echo "skipped: $why"
    # The tests are counted as skipped, with the reason, rather than left out.
    COSMARA_NO_WINE32="$why" timeout 300 /usr/bin/python3 -m pytest -p no:cacheprovider -q -rs -m wine32 \
      tests/e2e --junitxml="$results/e2e-win32.xml" || true
    report_or_broken "$results/e2e-win32.xml"
    skipped_suite "$results/unit-win32.xml" "32-bit unit tests" "$why"
  fi
  cosmara_i386 off
  unset COSMARA_NO_WINE32
  echo "the 32-bit part took $((SECONDS - started)) s"
fi

note "summary"
retries=0
[ ! -f "$COSMARA_RETRY_LOG" ] || retries=$(wc -l <"$COSMARA_RETRY_LOG")
echo "Wine start-up retries (a start that failed before the program ran): $retries"
[ "$retries" -eq 0 ] || sed 's/^/  /' "$COSMARA_RETRY_LOG"
reports=("$results"/*.xml)
[ -e "${reports[0]}" ] || reports=()
/usr/bin/python3 scripts/junit_summary.py --broken "$broken" "${reports[@]}"

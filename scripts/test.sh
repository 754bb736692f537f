#!/usr/bin/env bash
# The project's test command, in named stages:
#   scripts/test.sh [STAGE...]        no stage, or "all": every stage (what .ci/run runs)
# On a Debian 12 machine, as root for every stage but unit: installs what the stages named
# need (scripts/setup.sh STAGE...), runs each stage's script, which writes its JUnit
# reports into build/test-results/<stage>/, and ends with "N passed, M failed"
# (", K skipped" when some were, with the reasons on the lines before), counted over the
# stages that ran. docs/testing.md says what each stage proves and how long it takes.
#
# The stages that use Wine (win64, msi, win32) run one after another; when both kinds
# are named, the other stages run one after another beside them, each line of output
# marked with its stage. The two lines share no build folder, Wine prefix, display or
# binfmt_misc entry. COSMARA_SERIAL=1 runs every stage one after another instead.
# COSMARA_TIMEOUT_SCALE=2 doubles every waiting limit of the tests for a slow machine.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
cosmara_without_randomization "$@"
cd "$COSMARA_ROOT"

# The stages, in the order "all" runs them: name, then the command that runs it. A stage
# whose command is a stage script is called with its report's path.
stages=(
  "unit     unit_stage"
  "x11      script_stage scripts/linux-test.sh"
  "web      script_stage scripts/web-test.sh"
  "wayland  script_stage scripts/wayland-test.sh"
  "desktop  script_stage scripts/desktop-test.sh"
  "fuzz     script_stage scripts/fuzz.sh"
  "win64    win64_stage"
  "msi      msi_stage"
  "win32    win32_stage"
)
# The stages that start Wine: never two at once.
wine_stages=" win64 msi win32 "

names=()
for line in "${stages[@]}"; do names+=("${line%% *}"); done
usage() { echo "usage: scripts/test.sh [STAGE...], STAGE one of: all ${names[*]}"; }

command_of() {
  local line
  for line in "${stages[@]}"; do
    if [ "${line%% *}" = "$1" ]; then
      read -r _ command <<<"$line"
      echo "$command"
      return 0
    fi
  done
  return 1
}

asked=()
[ $# -gt 0 ] || set -- all
for name in "$@"; do
  if [ "$name" = all ]; then
    asked+=("${names[@]}")
  elif [ "$name" = -h ] || [ "$name" = --help ]; then
    usage
    exit 0
  elif command_of "$name" >/dev/null; then
    asked+=("$name")
  else
    echo "scripts/test.sh: no stage \"$name\""
    usage
    exit 2
  fi
done
# Each stage once, in the order of the table.
run=()
for name in "${names[@]}"; do
  [[ " ${asked[*]} " == *" $name "* ]] && run+=("$name")
done

results="$COSMARA_ROOT/build/test-results"
mkdir -p "$results"
# wine-run.sh notes each start of a Wine program that it had to make again.
export COSMARA_RETRY_LOG="$results/wine-retries.log"
rm -f "$COSMARA_RETRY_LOG"

note() { printf '\n== %s (%d s)\n' "$*" "$SECONDS"; }

# The stage running now, its folder of reports, and how many of its suites ended without
# a report (a failed build, a crash, a time limit): each counts as one failure.
stage=
out=
broken() {
  echo "$*"
  echo x >>"$out/broken"
}

# A report of one skipped case, for a suite that cannot run here.
skipped_suite() {
  local report=$1 name=$2 why
  why=$(sed 's/&/\&amp;/g; s/</\&lt;/g; s/"/\&quot;/g' <<<"$3")
  cat >"$report" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="$name" tests="1" skipped="1">
  <testcase classname="$stage" name="$name"><skipped message="$why"/></testcase>
</testsuite>
XML
}

report_or_broken() {
  [ -s "$1" ] || broken "no report $1"
}

build() {
  local preset=$1
  note "build $preset"
  if cmake --preset "$preset" >"$out/configure-$preset.log" 2>&1 &&
     cmake --build --preset "$preset" -j2; then
    return 0
  fi
  tail -n 40 "$out/configure-$preset.log"
  broken "building the $preset preset failed"
  return 1
}

ctest_suite() {
  local preset=$1
  ctest --test-dir "build/$preset" --output-on-failure --timeout "$(cosmara_seconds 300)" \
    --output-junit "$out/unit-$preset.xml" || true
  report_or_broken "$out/unit-$preset.xml"
}

# The native unit tests with AddressSanitizer and UBSan, and the include picture
# (scripts/include-map.py): what `ctest --preset native` runs.
unit_stage() {
  build native || return
  note "unit tests (native, sanitizers)"
  ctest_suite native
}

# A stage script of its own, called with its report's path; it writes any further reports
# beside it.
script_stage() {
  local script=$1
  if [ ! -f "$script" ]; then
    skipped_suite "$out/$stage.xml" "$stage" "$script is not in this tree"
    return
  fi
  bash "$script" "$out/$stage.xml" || true
  report_or_broken "$out/$stage.xml"
}

# The 64-bit unit tests under Wine and the end-to-end tests of Cosmara.scr, in a Wine
# session of their own (virtual display, fresh prefix, wineserver). The win32 build too:
# the tests of the binaries read both files' resources and manifests.
win64_stage() {
  build win64 && build win32 || return
  note "Wine session (virtual display, fresh prefix, wineserver)"
  if ! cosmara_session_start --prefix "$COSMARA_PREFIXES/test" --fresh; then
    broken "could not start the Wine session"
    return
  fi
  echo "DISPLAY=$DISPLAY WINEPREFIX=$WINEPREFIX"
  if cosmara_randomization_off; then
    echo "address randomization is off for Wine"
  else
    echo "address randomization is on: now and then Wine fails to start a program (see scripts/wine-run.sh)"
  fi
  note "unit tests (win64, under Wine)"
  ctest_suite win64
  note "end-to-end tests (Cosmara.scr under Wine)"
  timeout "$(cosmara_seconds 2700)" /usr/bin/python3 -m pytest -p no:cacheprovider -q -rs \
    -m "not wine32" tests/e2e --junitxml="$out/e2e.xml" || true
  report_or_broken "$out/e2e.xml"
  cosmara_session_stop
}

# The Windows Installer packages: tables, signing, the release folder, installs under Wine
# in a fresh 64-bit prefix of their own (scripts/msi-test.sh). The x86 package needs the
# win32 build.
msi_stage() {
  build win64 && build win32 || return
  note "Windows Installer packages (tables, signing, the release folder, installs under Wine)"
  timeout "$(cosmara_seconds 1800)" bash scripts/msi-test.sh "$out/msi.xml" || true
  report_or_broken "$out/msi.xml"
}

# One start of a cross-built GoogleTest program for all its cases, with a JUnit report:
# under qemu-i386 each start costs about a minute, too much for one per case.
gtest_run() {
  local report=$1
  shift
  "$COSMARA_WINE_RUN" "$@" --gtest_brief=1 --gtest_output="xml:Z:$report" </dev/null || true
  report_or_broken "$report"
}

# The 32-bit smoke tests and unit tests in a second session, while 32-bit programs can
# run (qemu-i386 through binfmt_misc); counted as skipped, with the reason, where they
# cannot. The 64-bit loader starts them, so win64 is built too.
win32_stage() {
  build win64 && build win32 || return
  note "32-bit programs under Wine (qemu-i386)"
  local started=$SECONDS step why
  # Asked here, with the entry on; the answer, in COSMARA_NO_WINE32, goes on to pytest,
  # which then does not ask again.
  unset COSMARA_NO_WINE32
  if why=$(cosmara_i386 setup) && cosmara_i386 on && cosmara_wine32; then
    if cosmara_session_start --prefix "$COSMARA_PREFIXES/test32" --fresh; then
      echo "session with a 32-bit side ready after $((SECONDS - started)) s"
      step=$SECONDS
      timeout "$(cosmara_seconds 1800)" /usr/bin/python3 -m pytest -p no:cacheprovider -q -rs \
        -m wine32 tests/e2e --junitxml="$out/e2e-win32.xml" || true
      report_or_broken "$out/e2e-win32.xml"
      echo "32-bit end-to-end tests took $((SECONDS - step)) s"
      step=$SECONDS
      # All cases in one start, the 16000 x 12000 picture included: there it expects the
      # bitmap error, and the emulated process ends normally after it.
      gtest_run "$out/unit-win32.xml" build/win32/tests/unit/cosmara_unit_tests.exe
      echo "32-bit unit tests took $((SECONDS - step)) s"
    else
      broken "could not start the Wine session for 32-bit programs"
    fi
    cosmara_session_stop
  else
    why=${why:-$COSMARA_NO_WINE32}
    echo "skipped: $why"
    # The tests are counted as skipped, with the reason, rather than left out.
    COSMARA_NO_WINE32="$why" timeout "$(cosmara_seconds 300)" /usr/bin/python3 -m pytest \
      -p no:cacheprovider -q -rs -m wine32 tests/e2e --junitxml="$out/e2e-win32.xml" || true
    report_or_broken "$out/e2e-win32.xml"
    skipped_suite "$out/unit-win32.xml" "32-bit unit tests" "$why"
  fi
  cosmara_i386 off
  unset COSMARA_NO_WINE32
  echo "the 32-bit part took $((SECONDS - started)) s"
}

# Runs the stages named, one after another, each in a shell of its own (its Wine session
# and traps end with it), and notes how long each took in build/test-results/times.
run_line() {
  local name started
  for name in "$@"; do
    stage=$name
    out="$results/$name"
    rm -rf "$out"
    mkdir -p "$out"
    started=$SECONDS
    note "stage $name"
    if [[ $wine_stages == *" $name "* ]]; then
      # Every Wine process of our prefix, then our X server, and 32-bit programs off
      # again; also when interrupted.
      ( trap 'cosmara_session_stop; cosmara_i386 off' EXIT
        $(command_of "$name") )
    else
      ( $(command_of "$name") )
    fi
    echo "$name $((SECONDS - started))" >>"$results/times"
    note "stage $name done in $((SECONDS - started)) s"
  done
}

rm -f "$results/times"
wine=() other=()
for name in "${run[@]}"; do
  if [[ $wine_stages == *" $name "* ]]; then wine+=("$name"); else other+=("$name"); fi
done
# The entry for 32-bit programs is on only while they run (see cosmara_i386); left on,
# it would make the 64-bit prefix build a 32-bit side as well.
[ ${#wine[@]} -eq 0 ] || cosmara_i386 off

note "setup (scripts/setup.sh ${run[*]})"
if ! bash scripts/setup.sh "${run[@]}"; then
  echo "scripts/setup.sh failed"
  echo "0 passed, 1 failed"
  exit 1
fi

if [ -n "${COSMARA_SERIAL:-}" ] || [ ${#wine[@]} -eq 0 ] || [ ${#other[@]} -eq 0 ]; then
  run_line "${run[@]}"
else
  # Side by side: the Wine stages here, the others in the background, every line marked.
  ( run_line "${other[@]}" ) > >(sed -u 's/^/[linux] /') 2>&1 &
  beside=$!
  run_line "${wine[@]}" > >(sed -u 's/^/[wine]  /') 2>&1
  wait "$beside"
  sleep 0.2
fi

note "summary"
sed 's/^/stage took: /; s/$/ s/' "$results/times"
retries=0
[ ! -f "$COSMARA_RETRY_LOG" ] || retries=$(wc -l <"$COSMARA_RETRY_LOG")
if [ ${#wine[@]} -gt 0 ]; then
  echo "Wine start-up retries (a start that failed before the program ran): $retries"
  [ "$retries" -eq 0 ] || sed 's/^/  /' "$COSMARA_RETRY_LOG"
fi
reports=() broken_total=0
for name in "${run[@]}"; do
  for report in "$results/$name"/*.xml; do
    [ -e "$report" ] && reports+=("$report")
  done
  [ ! -f "$results/$name/broken" ] || broken_total=$((broken_total + $(wc -l <"$results/$name/broken")))
done
/usr/bin/python3 scripts/junit_summary.py --broken "$broken_total" "${reports[@]}"

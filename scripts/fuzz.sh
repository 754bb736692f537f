#!/usr/bin/env bash
# Fuzzes the settings file's bytes, parsed in memory, and the star field made from
# them, natively with AddressSanitizer and UndefinedBehaviorSanitizer, for
# FUZZ_SECONDS (60 by default), starting from the corpus in tests/fuzz/corpus. A crash, a leak, a
# sanitizer report or more than FUZZ_RSS_MB of memory fails it.
# Usage: scripts/fuzz.sh [junit-report.xml]
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
seconds=${FUZZ_SECONDS:-60}
rss_mb=${FUZZ_RSS_MB:-2048}
report=${1:-}

cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j2 || { echo "building the fuzz target failed"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/run"
cp tests/fuzz/corpus/* "$work/corpus/"
log="$work/fuzz.log"
(cd "$work/run" && "$root/build/fuzz/tests/fuzz/cosmara_settings_fuzz" \
  -max_total_time="$seconds" -rss_limit_mb="$rss_mb" -malloc_limit_mb="$rss_mb" -timeout=30 \
  -artifact_prefix="$work/run/" "$work/corpus") >"$log" 2>&1
rc=$?
runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log" | tail -1)
tail -n 5 "$log"
if [ $rc -eq 0 ]; then
  echo "fuzzing: ${runs:-?} inputs in ${seconds} s, no fault"
else
  echo "fuzzing found a fault (exit $rc):"
  grep -E "ERROR|SUMMARY|==[0-9]+==|runtime error" "$log" | head -20
  for a in "$work"/run/crash-* "$work"/run/leak-* "$work"/run/oom-* "$work"/run/timeout-*; do
    [ -e "$a" ] && { echo "input that failed: $(basename "$a")"; od -An -tx1 "$a" | head -3; }
  done
fi
if [ -n "$report" ]; then
  failure=""
  [ $rc -eq 0 ] || failure="<failure message=\"fuzzer exit $rc\"/>"
  cat >"$report" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="fuzz" tests="1" failures="$([ $rc -eq 0 ] && echo 0 || echo 1)">
  <testcase classname="fuzz" name="settings_file_${runs:-0}_inputs">$failure</testcase>
</testsuite>
XML
fi
exit $rc

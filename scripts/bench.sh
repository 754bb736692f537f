#!/usr/bin/env bash
# Builds the optimised native preset and runs the frame benchmark; arguments go to
# Google Benchmark (e.g. --benchmark_filter=Frame). The running program's frame cost
# under Wine is measured by scripts/probe.sh instead.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
cmake --preset bench >/dev/null
cmake --build --preset bench -j2 --target cosmara_bench
exec build/bench/bench/cosmara_bench "$@"

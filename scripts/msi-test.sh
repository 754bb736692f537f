#!/usr/bin/env bash
# The Windows Installer packages' tests (tests/msi): their tables, signing, and installs
# under Wine in a fresh 64-bit prefix of their own on a virtual display. Needs what the
# win64 preset (and, for the x86 package, the win32 preset) built.
#   scripts/msi-test.sh [JUNIT.xml] [pytest arguments...]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
cosmara_without_randomization "$@"
cd "$COSMARA_ROOT"
report=()
if [ $# -gt 0 ] && [[ $1 == *.xml ]]; then
  report=(--junitxml="$1")
  shift
fi
/usr/bin/python3 -m pytest -p no:cacheprovider -q -rs tests/msi "${report[@]}" "$@"

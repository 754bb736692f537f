#!/usr/bin/env bash
# Builds the Windows Installer package of one Cosmara.scr with Debian's wixl.
#   build-msi.sh x64|x86 VERSION SCR ICON OUT.msi
# The product code follows from the architecture and the version, so that a package of
# the same version is the same product however often it is built: installing it over
# itself changes nothing, instead of adding a second entry.
set -euo pipefail
if [ $# -ne 5 ]; then
  echo "usage: $0 x64|x86 VERSION SCR ICON OUT.msi" >&2
  exit 2
fi
arch=$1 version=$2 scr=$3 icon=$4 out=$5
case $arch in
  x64 | x86) ;;
  *) echo "$0: the architecture is x64 or x86, not $arch" >&2; exit 2 ;;
esac
# Windows Installer reads three fields: major and minor up to 255, build up to 65535.
if ! [[ $version =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)$ ]] || [ "${BASH_REMATCH[1]}" -gt 255 ] ||
   [ "${BASH_REMATCH[2]}" -gt 255 ] || [ "${BASH_REMATCH[3]}" -gt 65535 ]; then
  echo "$0: $version is no version Windows Installer can compare (major.minor.build)" >&2
  exit 2
fi
product=$(python3 -c 'import sys, uuid; print(str(uuid.uuid5(uuid.UUID(sys.argv[1]), sys.argv[2])).upper())' \
  "$( [ "$arch" = x64 ] && echo 6E3A1F52-9C1D-4B7E-8F0A-2D5C7B91E4A3 || echo B4D29E67-3A85-4C10-9E6B-71F0C8A2D5E9)" \
  "Cosmara XE $version")
# wixl finds files only by names relative to where it runs: the package's files are
# gathered in a folder of their own.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$(dirname "$0")/Cosmara.wxs" "$stage/"
cp "$scr" "$stage/Cosmara.scr"
cp "$icon" "$stage/Cosmara.ico"
out=$(realpath -m "$out")
rm -f "$out"
# wixl reports the elements it does not know as warnings and carries on: none may pass.
if ! (cd "$stage" && wixl -a "$arch" -D Arch="$arch" -D Version="$version" -D ProductCode="$product" \
        -D Scr=Cosmara.scr -D Icon=Cosmara.ico -o "$out" Cosmara.wxs 2>log) || [ -s "$stage/log" ]; then
  cat "$stage/log" >&2
  rm -f "$out"
  exit 1
fi

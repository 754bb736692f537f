#!/usr/bin/env bash
# Builds the Windows Installer package of one Cosmara.scr with Debian's wixl.
#   build-msi.sh x64|x86 VERSION SCR ICON OUT.msi
# Each build is a product of its own: installed over another package of the same
# version, it replaces it (see Cosmara.wxs).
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
# The first version after this one, the end of the range of "this same version".
major=${BASH_REMATCH[1]} minor=${BASH_REMATCH[2]} build=${BASH_REMATCH[3]}
if [ "$build" -lt 65535 ]; then
  next=$major.$minor.$((build + 1))
elif [ "$minor" -lt 255 ]; then
  next=$major.$((minor + 1)).0
else
  next=$((major + 1)).0.0
fi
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
if ! (cd "$stage" && wixl -a "$arch" -D Arch="$arch" -D Version="$version" -D NextVersion="$next" \
        -D Scr=Cosmara.scr -D Icon=Cosmara.ico -o "$out" Cosmara.wxs 2>log) || [ -s "$stage/log" ]; then
  cat "$stage/log" >&2
  rm -f "$out"
  exit 1
fi

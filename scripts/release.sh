#!/usr/bin/env bash
# Builds everything a user downloads into one folder (default build/release):
#   Cosmara-XE-<version>-x64.scr, …-x86.scr     the saver for 64-bit and 32-bit Windows
#   Cosmara-XE-<version>-x64.msi, …-x86.msi     its Windows Installer packages
#   cosmara-xe_<version>_amd64.deb, …_arm64.deb the Linux editions: the XScreenSaver hack and
#                                               the Wayland client
#   cosmara-xe-settings_<version>_amd64.deb     their settings window (GTK 4)
#   Cosmara-XE-<version>-web.zip                the web edition's static folder, where this
#                                               tree has a CMake preset "web"
#   RELEASE.txt                                 what is in the folder, and whether it is signed
#   SHA256SUMS                                  the checksums of all of the above
# Signing (scripts/sign.sh) needs a certificate named in COSMARA_SIGN_CERT and
# COSMARA_SIGN_KEY, or COSMARA_SIGN_PKCS12; without one nothing is signed, and RELEASE.txt
# says so. A .scr is signed before its .msi is built around it, and the .msi after.
#
# The folder may be new, empty or hold an earlier release (of any version): the files of
# that release are replaced. Anything else in it, or a FOLDER that is no folder, is
# refused before anything is built, and nothing is changed.
#
# The folder, or the folder it is to be made in, must be one this user can write to;
# that too is checked before anything is built.
#
# Usage: scripts/release.sh [--] [FOLDER]   (default: build/release in this tree)
#        scripts/release.sh --help | --version
# --help prints this text, --version the version a release would carry; each ends there.
# -- ends the options (for a FOLDER whose name begins with -).
set -euo pipefail
here=$(dirname "${BASH_SOURCE[0]}")

usage() { sed -n '2,/^set /{/^#/s/^# \{0,1\}//p}' "${BASH_SOURCE[0]}"; }
refuse() {
  echo "release.sh: $*" >&2
  exit 2
}

folders=()
while [ $# -gt 0 ]; do
  case $1 in
    -h | --help) usage; exit 0 ;;
    --version)
      sed -n 's/^project(CosmaraXE VERSION \([0-9.]*\).*/Cosmara XE \1/p' "$here/../CMakeLists.txt"
      exit 0 ;;
    --) shift; folders+=("$@"); break ;;
    -?*) refuse "unknown option $1 (see release.sh --help)" ;;
    *) folders+=("$1") ;;
  esac
  shift
done
[ ${#folders[@]} -le 1 ] || refuse "one folder at most, not ${#folders[@]} (see release.sh --help)"

# A folder named on the command line is where the caller is; the default in this tree.
out=$(realpath -m -- "${folders[0]:-$here/../build/release}")
cd "$here/.."

# The names of the files a release of this project holds, whatever its version.
release_file='^(Cosmara-XE-[0-9]+\.[0-9]+\.[0-9]+-(x64|x86)\.(scr|msi)|Cosmara-XE-[0-9]+\.[0-9]+\.[0-9]+-web\.zip|'
release_file+='cosmara-xe(-settings)?_[0-9]+\.[0-9]+\.[0-9]+_(amd64|arm64)\.deb|RELEASE\.txt|SHA256SUMS)$'
# Whether a folder entry is a file of an earlier release: a plain file of such a name.
is_release_file() { [ -f "$1" ] && [ ! -L "$1" ] && [[ ${1##*/} =~ $release_file ]]; }

# Ends the script unless $out is a folder holding nothing but a release's files that this
# user can write to, or is not there yet and can be made.
check_folder() {
  if [ ! -e "$out" ]; then
    # mkdir -p makes it in the nearest folder above that is there.
    local above=$out
    while [ ! -e "$above" ]; do above=$(dirname -- "$above"); done
    [ -d "$above" ] || refuse "$out cannot be made: $above is not a folder; name another folder"
    [ -w "$above" ] && [ -x "$above" ] ||
      refuse "$out cannot be made: $above cannot be written to; name another folder"
  else
    [ -d "$out" ] || refuse "$out is not a folder; name a folder for the release"
    [ -w "$out" ] && [ -x "$out" ] || refuse "$out cannot be written to; name another folder"
    local others=() entry
    for entry in "$out"/* "$out"/.*; do
      [ -e "$entry" ] || [ -L "$entry" ] || continue
      case ${entry##*/} in . | ..) continue ;; esac
      is_release_file "$entry" || others+=("${entry##*/}")
    done
    if [ ${#others[@]} -gt 0 ]; then
      local names
      names=$(printf '%s, ' "${others[@]:0:3}")
      [ ${#others[@]} -le 3 ] || names+="..., "
      refuse "$out holds files that are not of a release (${names%, }); name another folder"
    fi
  fi
}
check_folder

step() { printf '== %s\n' "$*" >&2; }

for preset in win64 win32; do
  step "building $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j2 --target Cosmara
done
# The .debs hold every program of the Linux build: all of it is built.
for preset in linux linux-arm64; do
  step "building $preset and its package"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j2
  (cd "build/$preset" && cpack -G DEB -B package >/dev/null)
done

# The project's one version number, as CMake read it.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/win64/CMakeCache.txt)
[ -n "$version" ] || { echo "release.sh: no version in build/win64/CMakeCache.txt" >&2; exit 1; }
name="Cosmara-XE-$version"

# Once more, as the folder may have changed while the build ran; then the earlier
# release's files go, and only they.
check_folder
mkdir -p "$out"
for entry in "$out"/*; do
  if is_release_file "$entry"; then rm -f -- "$entry"; fi
done
if bash scripts/sign.sh --given; then
  signing=yes
  signed_note="The .scr and .msi files carry an Authenticode signature (verify it as the README says)."
else
  signing=no
  signed_note="The .scr and .msi files are NOT signed: no certificate was given to scripts/release.sh."
  step "no certificate given: nothing is signed"
fi

for arch in x64 x86; do
  preset=$([ "$arch" = x64 ] && echo win64 || echo win32)
  scr="$out/$name-$arch.scr"
  cp "build/$preset/app/Cosmara.scr" "$scr"
  if [ "$signing" = yes ]; then
    step "signing $(basename "$scr")"
    bash scripts/sign.sh "$scr"
  fi
  step "packaging $name-$arch.msi"
  app/msi/build-msi.sh "$arch" "$version" "$scr" "build/$preset/res/Cosmara.ico" "$out/$name-$arch.msi"
  if [ "$signing" = yes ]; then
    step "signing $name-$arch.msi"
    bash scripts/sign.sh "$out/$name-$arch.msi"
  fi
done

# Every package each Linux build made: the saver's, and the settings window's where
# GTK 4 was there to build it (amd64).
for preset in linux linux-arm64; do
  debs=("build/$preset/package/"cosmara-xe_"$version"_*.deb "build/$preset/package/"cosmara-xe-settings_"$version"_*.deb)
  [ -f "${debs[0]}" ] || { echo "release.sh: no package in build/$preset/package" >&2; exit 1; }
  for deb in "${debs[@]}"; do
    if [ -f "$deb" ]; then cp "$deb" "$out/"; fi
  done
done
[ -f "$out/cosmara-xe-settings_${version}_amd64.deb" ] ||
  { echo "release.sh: no settings window's package in build/linux/package" >&2; exit 1; }

# The web edition is built where the tree has it: its web_archive target packs the static
# folder's files at the archive's top level.
web_note="There is no web edition in this tree."
if cmake --list-presets 2>/dev/null | grep -q '"web"'; then
  step "building the web edition"
  cmake --preset web >/dev/null
  cmake --build --preset web -j2 --target web_archive
  cp build/web/cosmara-xe-web-"$version".zip "$out/$name-web.zip"
  web_note="$name-web.zip is the web edition: unpack it and serve its files as a static folder."
fi

{
  echo "Cosmara XE $version"
  echo
  echo "$signed_note"
  echo "$web_note"
  echo "SHA256SUMS holds the checksums of the files: sha256sum -c SHA256SUMS"
} >"$out/RELEASE.txt"
(cd "$out" && sha256sum -- $(ls | grep -vx SHA256SUMS) >SHA256SUMS)
step "release in $out"
ls -l "$out" >&2

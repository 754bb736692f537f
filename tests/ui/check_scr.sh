#!/bin/sh
# Static checks of the built Cosmara.scr that need no Windows: a GUI program
# that imports nothing but Windows' own DLLs (all else is linked in), as listed in
# tests/windows-dlls.txt.
# Usage: check_scr.sh OBJDUMP Cosmara.scr
set -eu
objdump=$1
scr=$2
allowed="$(dirname "$0")/../windows-dlls.txt"
headers=$("$objdump" -p "$scr")

if ! printf '%s\n' "$headers" | grep -q 'Subsystem.*(Windows GUI)'; then
  echo "$scr is not a GUI program"
  exit 1
fi

dlls=$(printf '%s\n' "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p')
if [ -z "$dlls" ]; then
  echo "no imports found in $scr"
  exit 1
fi
status=0
for dll in $dlls; do
  name=$(printf '%s' "$dll" | tr 'A-Z' 'a-z')
  case $name in
    api-ms-win-*) echo "imports $dll" ;;
    *)
      if grep -v '^#' "$allowed" | grep -qxF "$name"; then
        echo "imports $dll"
      else
        echo "imports $dll, which is not part of Windows"
        status=1
      fi ;;
  esac
done
exit $status

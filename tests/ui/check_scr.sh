#!/bin/sh
# Static checks of the built Cosmara.scr that need no Windows: a GUI program
# that imports nothing but Windows' own DLLs (all else is linked in).
# Usage: check_scr.sh OBJDUMP Cosmara.scr
set -eu
objdump=$1
scr=$2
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
  case $(printf '%s' "$dll" | tr 'A-Z' 'a-z') in
    kernel32.dll | user32.dll | gdi32.dll | msvcrt.dll | advapi32.dll | comctl32.dll | \
    shell32.dll | ole32.dll | oleaut32.dll | uxtheme.dll | version.dll | ntdll.dll)
      echo "imports $dll" ;;
    *)
      echo "imports $dll, which is not part of Windows"
      status=1 ;;
  esac
done
exit $status

# Shared by run.sh, test.sh, e2e.sh and probe.sh (source it, don't run it): a virtual
# X display of our own and a Wine prefix that never stops a headless run with a dialog.

COSMARA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# With wine32 installed the plain "wine" wrapper always takes the 32-bit loader, so the
# 64-bit one is named directly.
WINE64=/usr/lib/wine/wine64
WINE32=/usr/lib/wine/wine
WINESERVER=/usr/lib/wine/wineserver

# Debian's 64-bit Wine comes without the preloader that reserves Wine's fixed addresses
# before anything else is mapped, so with address-space randomization about one start in
# a few hundred fails at once ("failed to map the shared user data", exit code 1, and
# nothing printed under WINEDEBUG=-all). Each script that sources this file therefore
# runs again, once, with randomization off for itself and everything it starts. Where the
# personality cannot be set, it carries on as it is.
cosmara_randomization_off() {
  local persona
  persona=$(cat /proc/self/personality 2>/dev/null) || return 1
  (( 0x$persona & 0x0040000 ))
}
# The trial run proves the personality can be set, so the second run finds it set.
if ! cosmara_randomization_off && setarch "$(uname -m)" -R true 2>/dev/null; then
  exec setarch "$(uname -m)" -R "$BASH" "$0" "$@"
fi

cosmara_wine32_works() {
  "$WINE32" --version >/dev/null 2>&1
}

# Starts Xvfb on the display number given, or on the first free one, and points DISPLAY
# at it. -noreset keeps pointer positions when the last client leaves; the white root (-wr)
# shows at once whatever a window fails to cover.
cosmara_start_xvfb() {
  local number=${1:-} log="${COSMARA_XVFB_LOG:-/dev/null}" fdfile
  fdfile=$(mktemp)
  if [ -n "$number" ]; then
    Xvfb ":$number" -screen 0 1920x1080x24 -wr -noreset -nolisten tcp -displayfd 3 \
      3>"$fdfile" >"$log" 2>&1 &
  else
    Xvfb -screen 0 1920x1080x24 -wr -noreset -nolisten tcp -displayfd 3 \
      3>"$fdfile" >"$log" 2>&1 &
  fi
  COSMARA_XVFB_PID=$!
  # Xvfb writes the display number once it accepts clients.
  local i
  for i in $(seq 100); do
    [ -s "$fdfile" ] && break
    if ! kill -0 "$COSMARA_XVFB_PID" 2>/dev/null; then
      echo "Xvfb did not start${number:+ on :$number}" >&2
      rm -f "$fdfile"
      COSMARA_XVFB_PID=
      return 1
    fi
    sleep 0.1
  done
  if [ ! -s "$fdfile" ]; then
    echo "Xvfb did not become ready" >&2
    rm -f "$fdfile"
    return 1
  fi
  export DISPLAY=":$(head -n1 "$fdfile")"
  rm -f "$fdfile"
}

cosmara_stop_xvfb() {
  if [ -n "${COSMARA_XVFB_PID:-}" ]; then
    kill "$COSMARA_XVFB_PID" 2>/dev/null || true
    wait "$COSMARA_XVFB_PID" 2>/dev/null || true
    COSMARA_XVFB_PID=
  fi
}

cosmara_wine_vars() {
  export WINEPREFIX="$1"
  export WINEDEBUG=-all
  # No Mono or Gecko installer dialogs.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINELOADER="$WINE64"
  export WINESERVER
}

cosmara_wine() {
  "$WINE64" "$@"
}

# Makes the prefix at $1 unless it is already complete; "fresh" as $2 starts over.
# Needs DISPLAY: the prefix's wineserver then belongs to that display. Every Wine program
# here gets /dev/null for its standard handles: Wine's services, started by whichever
# program comes first, inherit them and would otherwise hold our caller's output open.
cosmara_make_prefix() {
  local prefix=$1 mode=${2:-}
  cosmara_wine_vars "$prefix"
  if [ "$mode" = fresh ] || [ ! -f "$prefix/.cosmara-ready" ]; then
    cosmara_stop_wine
    rm -rf "$prefix"
    mkdir -p "$(dirname "$prefix")"
    {
      # The 64-bit loader cannot start the 32-bit rundll32 here; wineboot says so and
      # carries on.
      "$WINE64" wineboot -i || true
      # Without these an unhandled exception opens a crash dialog that waits for ever,
      # and without a window manager hiding a shown window stalls for two seconds.
      "$WINE64" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
      "$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f
      "$WINE64" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Times New Roman' /d 'Liberation Serif' /f
      # The registry reaches the disk when the wineserver ends by itself.
      timeout 30 "$WINESERVER" -w || cosmara_stop_wine
    } </dev/null >/dev/null 2>&1
    mkdir -p "$prefix/drive_c/windows/Fonts"
    cp /usr/share/wine/fonts/* "$prefix/drive_c/windows/Fonts/"
    if ! [ -f "$prefix/user.reg" ] || ! grep -q ShowCrashDialog "$prefix/user.reg"; then
      echo "making the Wine prefix $prefix failed" >&2
      return 1
    fi
    touch "$prefix/.cosmara-ready"
  fi
}

# Keeps one wineserver and Wine's own services running for the prefix until
# cosmara_stop_wine, so that no test program is the one that starts them (see above).
cosmara_start_wine() {
  "$WINESERVER" -p </dev/null >/dev/null 2>&1
  "$WINE64" wineboot </dev/null >/dev/null 2>&1
}

# Ends the wineserver of the current prefix and with it every Wine process of that prefix.
# A Wine process caught while starting up can outlive its server, stuck; such processes
# are found by the prefix in their environment and ended one by one.
cosmara_stop_wine() {
  if [ -z "${WINEPREFIX:-}" ] || [ ! -d "$WINEPREFIX" ]; then
    return 0
  fi
  "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true
  local proc pid stuck=()
  for proc in /proc/[0-9]*; do
    pid=${proc#/proc/}
    [[ "$(readlink "$proc/exe" 2>/dev/null)" == /usr/lib/wine/* ]] || continue
    tr '\0' '\n' <"$proc/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && stuck+=("$pid")
  done
  if [ ${#stuck[@]} -gt 0 ]; then
    sleep 1
    for pid in "${stuck[@]}"; do
      kill -9 "$pid" 2>/dev/null || true
    done
  fi
}

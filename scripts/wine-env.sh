# The one owner of a Wine session: a virtual X display of our own, a Wine prefix that
# never stops a headless run with a dialog, its wineserver and Wine's own services.
# Source it; sourcing only defines paths and functions and runs nothing. The entry-point
# scripts (test.sh, e2e.sh, run.sh, probe.sh, soak.sh, screenshots.sh, wine-session.sh,
# wine-run.sh) begin with cosmara_without_randomization "$@". Programs that are not
# shell scripts (the end-to-end tests) get the same sessions through
# scripts/wine-session.sh.

# COSMARA_ROOT, the virtual display and the CPU-time reader, and the entries for other
# processors' programs, from beside this file.
if [[ ${BASH_SOURCE[0]} == */* ]]; then
  source "${BASH_SOURCE[0]%/*}/display-env.sh"
  source "${BASH_SOURCE[0]%/*}/binfmt-env.sh"
else
  source ./display-env.sh
  source ./binfmt-env.sh
fi

# With wine32 installed the plain "wine" wrapper always takes the 32-bit loader, so the
# 64-bit one is named directly. It also starts 32-bit programs, in a prefix made while
# 32-bit programs can run here (see cosmara_i386).
# COSMARA_WINE64 stands in for it where a test of the launcher needs a loader that fails.
WINE64=${COSMARA_WINE64:-/usr/lib/wine/wine64}
WINE32=/usr/lib/wine/wine
WINESERVER=/usr/lib/wine/wineserver
# Every Windows program of the tests and scripts starts through this launcher.
COSMARA_WINE_RUN="$COSMARA_ROOT/scripts/wine-run.sh"
# The prefixes of the scripts, one folder each, kept between runs unless made fresh.
COSMARA_PREFIXES="$COSMARA_ROOT/build/wine"
export WINE64 WINE32 WINESERVER COSMARA_WINE_RUN

# Debian's 64-bit Wine comes without the preloader that reserves Wine's fixed addresses
# before anything else is mapped, so with address-space randomization about one start in
# a few hundred fails at once ("failed to map the shared user data", exit code 1, and
# nothing printed under WINEDEBUG=-all). An entry-point script calls this first, with its
# own arguments: it runs the script again, once, with randomization off for itself and
# everything it starts. Where the personality cannot be set, the script carries on as it
# is, and wine-run.sh's single retry is what is left.
cosmara_randomization_off() {
  local persona
  read -r persona 2>/dev/null </proc/self/personality || return 1
  (( 0x$persona & 0x0040000 ))
}
cosmara_without_randomization() {
  # The trial run proves the personality can be set, so the second run finds it set.
  if ! cosmara_randomization_off && setarch "$(uname -m)" -R true 2>/dev/null; then
    exec setarch "$(uname -m)" -R "$BASH" "$0" "$@"
  fi
}

# The wineserver of the current prefix. A wineserver works in a directory named
# server-<device>-<inode> of its prefix, which tells it apart from other prefixes' servers.
cosmara_wineserver_pid() {
  local dir pid
  dir=$(printf 'server-%x-%x' $(stat -c '%d %i' "$WINEPREFIX"))
  for pid in $(pgrep wineserver || true); do
    if [ "$(basename "$(readlink "/proc/$pid/cwd")")" = "$dir" ]; then
      echo "$pid"
      return 0
    fi
  done
  return 1
}

# The Wine process that a launcher (wine-run.sh) started, once it runs: its only child.
cosmara_launched_pid() {
  local i child
  for i in $(seq 100); do
    child=$(pgrep -P "$1" | head -n1) && { echo "$child"; return 0; }
    sleep 0.1
  done
  return 1
}

cosmara_wine_vars() {
  export WINEPREFIX="$1"
  export WINEDEBUG=-all
  # No Mono or Gecko installer dialogs; and no menu entries of the desktop made for the
  # Start-menu shortcuts a package installs (winemenubuilder writes them into $HOME).
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  export WINELOADER="$WINE64"
  export WINESERVER
}

# Makes the prefix at $1 unless it is already complete with the same extra registry
# values; "fresh" as $2 starts over. Extra values follow as KEY NAME TYPE DATA, four
# words each. Needs DISPLAY: the prefix's wineserver then belongs to that display. Every
# Wine program here gets /dev/null for its standard handles: Wine's services, started by
# whichever program comes first, inherit them and would otherwise hold our caller's
# output open.
cosmara_make_prefix() {
  local prefix=$1 mode=${2:-} wanted
  shift 2 || shift $#
  cosmara_wine_vars "$prefix"
  # A prefix made while 32-bit programs run has their side too; one made without it
  # cannot start them later.
  wanted=$(printf '%s\n' "32-bit: $([ "$(cosmara_i386_state)" = on ] && echo yes || echo no)" "$@")
  if [ "$mode" = fresh ] || [ ! -f "$prefix/.cosmara-ready" ] ||
     [ "$(cat "$prefix/.cosmara-ready")" != "$wanted" ]; then
    cosmara_stop_wine
    rm -rf "$prefix"
    mkdir -p "$(dirname "$prefix")"
    {
      # Without 32-bit programs the 64-bit loader cannot start the 32-bit rundll32;
      # wineboot says so and carries on.
      "$WINE64" wineboot -i || true
      # Without these an unhandled exception opens a crash dialog that waits for ever,
      # and without a window manager hiding a shown window stalls for two seconds.
      "$WINE64" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
      "$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f
      "$WINE64" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Times New Roman' /d 'Liberation Serif' /f
      local -a extra=("$@")
      while [ ${#extra[@]} -ge 4 ]; do
        "$WINE64" reg add "${extra[0]}" /v "${extra[1]}" /t "${extra[2]}" /d "${extra[3]}" /f
        extra=("${extra[@]:4}")
      done
      # The registry reaches the disk when the wineserver ends by itself.
      timeout "$(cosmara_seconds 30)" "$WINESERVER" -w || cosmara_stop_wine
    } </dev/null >/dev/null 2>&1
    mkdir -p "$prefix/drive_c/windows/Fonts"
    cp /usr/share/wine/fonts/* "$prefix/drive_c/windows/Fonts/"
    if ! [ -f "$prefix/user.reg" ] || ! grep -q ShowCrashDialog "$prefix/user.reg"; then
      echo "making the Wine prefix $prefix failed" >&2
      return 1
    fi
    printf '%s\n' "$wanted" >"$prefix/.cosmara-ready"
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

# A whole session: Xvfb, prefix, wineserver and services. Options:
#   --prefix DIR            the prefix (default $COSMARA_PREFIXES/session)
#   --fresh                 make the prefix anew even if it is complete
#   --display N             the display number (default: the first free one)
#   --geometry WxH          the screen (default 1920x1080)
#   --monitor NAME GEOMETRY a RandR monitor cut out of the screen, in xrandr's form
#                           (W/mmWxH/mmH+X+Y); the first one given is the primary
#   --reg KEY NAME TYPE DATA  a registry value the prefix is made with
# Exports DISPLAY, WINEPREFIX, COSMARA_XVFB_PID and COSMARA_SESSION; on failure it stops
# what it started and returns 1.
cosmara_session_start() {
  local prefix="$COSMARA_PREFIXES/session" fresh= number= geometry=1920x1080 output=screen
  local -a monitors=() registry=()
  while [ $# -gt 0 ]; do
    case $1 in
      --prefix) prefix=$2; shift 2 ;;
      --fresh) fresh=fresh; shift ;;
      --display) number=$2; shift 2 ;;
      --geometry) geometry=$2; shift 2 ;;
      --monitor) monitors+=("$2" "$3"); shift 3 ;;
      --reg) registry+=("$2" "$3" "$4" "$5"); shift 5 ;;
      *) echo "cosmara_session_start: unknown option $1" >&2; return 1 ;;
    esac
  done
  cosmara_start_xvfb "$number" "$geometry" -wr || return 1
  # Wine reads the monitors when its first process starts, so they come before it.
  while [ ${#monitors[@]} -ge 2 ]; do
    if ! xrandr --setmonitor "${monitors[0]}" "${monitors[1]}" "$output" >/dev/null; then
      echo "xrandr could not make the monitor ${monitors[0]} ${monitors[1]}" >&2
      cosmara_stop_xvfb
      return 1
    fi
    output=none
    monitors=("${monitors[@]:2}")
  done
  if ! cosmara_make_prefix "$prefix" "$fresh" "${registry[@]}" || ! cosmara_start_wine; then
    cosmara_session_stop
    return 1
  fi
  export COSMARA_SESSION="$DISPLAY $WINEPREFIX"
}

cosmara_session_stop() {
  cosmara_stop_wine
  cosmara_stop_xvfb
  unset COSMARA_SESSION
}

# 32-bit programs, through qemu-i386 (binfmt-env.sh): the entry is machine-wide, and
# while it is on every fresh 64-bit prefix also builds its 32-bit side under emulation
# (about 2 minutes more), so it is on only while 32-bit programs run.
# Prints "on", "off" or "missing".
cosmara_i386_state() { cosmara_binfmt_state qemu-i386; }
# cosmara_i386 setup: registers the entry where it is missing (it is then on); prints
# why not and returns 1 where that cannot be done. cosmara_i386 on|off: turns it on or off.
cosmara_i386() {
  case $1 in
    setup) cosmara_binfmt_setup qemu-i386 ;;
    on)
      # qemu-i386 7.2 reserves too little of the 32-bit address space for the 32-bit Wine
      # on newer kernels (seen on 6.18): every start then fails with "failed to map the
      # shared user data". Reserving all of it below the top page is what Wine expects of
      # a 32-bit process. qemu reads this from the environment of each program it runs.
      export QEMU_RESERVED_VA=0xffff0000
      cosmara_binfmt_set qemu-i386 on
      ;;
    off)
      unset QEMU_RESERVED_VA
      cosmara_binfmt_set qemu-i386 off
      ;;
  esac
}

# Whether 32-bit programs can run here, asked once: the answer is exported in
# COSMARA_NO_WINE32, empty when they can and the reason when they cannot, and whatever
# finds it set (a later step, the end-to-end tests) takes it as it is. Returns 1 when
# they cannot. Under qemu-i386 the 32-bit loader takes a while to answer.
cosmara_wine32() {
  if [ -z "${COSMARA_NO_WINE32+set}" ]; then
    if timeout "$(cosmara_seconds 300)" "$WINE32" --version >/dev/null 2>&1; then
      COSMARA_NO_WINE32=
    elif [ "$(cosmara_i386_state)" = on ]; then
      COSMARA_NO_WINE32="32-bit Wine does not answer even with the qemu-i386 entry on"
    else
      COSMARA_NO_WINE32="32-bit Wine cannot run on this machine (no qemu-i386 entry in binfmt_misc, or it is off)"
    fi
    export COSMARA_NO_WINE32
  fi
  [ -z "$COSMARA_NO_WINE32" ]
}

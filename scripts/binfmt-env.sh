# Programs of another processor, run through the kernel's binfmt_misc and qemu-user: the
# 32-bit Windows programs' Wine (qemu-i386) and the arm64 Linux edition (qemu-aarch64).
# An entry is machine-wide and matches only its processor's programs. Source it; sourcing
# only defines names and functions.
# shellcheck shell=bash

COSMARA_BINFMT=/proc/sys/fs/binfmt_misc

# The registration of an entry: the ELF header's magic and mask for its processor. The
# kernel reads the \x escapes itself.
cosmara_binfmt_line() {
  case $1 in
    qemu-i386)
      echo ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386:F' ;;
    qemu-aarch64)
      echo ':qemu-aarch64:M::\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00:\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-aarch64:F' ;;
  esac
}

# cosmara_binfmt_state NAME: prints "on", "off" or "missing".
cosmara_binfmt_state() {
  if [ -r "$COSMARA_BINFMT/$1" ]; then
    head -n1 "$COSMARA_BINFMT/$1" | sed 's/enabled/on/; s/disabled/off/'
  else
    echo missing
  fi
}

# cosmara_binfmt_setup NAME: registers the entry where it is missing (it is then on);
# prints why not and returns 1 where that cannot be done.
cosmara_binfmt_setup() {
  if [ ! -x "/usr/bin/$1" ]; then
    echo "$1 is not installed (package qemu-user)"
    return 1
  fi
  if ! mountpoint -q "$COSMARA_BINFMT" &&
     ! mount -t binfmt_misc binfmt_misc "$COSMARA_BINFMT" 2>/dev/null; then
    echo "binfmt_misc cannot be mounted here"
    return 1
  fi
  if [ ! -e "$COSMARA_BINFMT/$1" ] &&
     ! cosmara_binfmt_line "$1" 2>/dev/null >"$COSMARA_BINFMT/register"; then
    echo "the $1 entry cannot be registered with binfmt_misc"
    return 1
  fi
}

# cosmara_binfmt_set NAME on|off|missing: turns a registered entry on or off, or takes it
# away; an entry that is not there stays away.
cosmara_binfmt_set() {
  [ -e "$COSMARA_BINFMT/$1" ] || return 0
  case $2 in
    on) echo 1 ;;
    off) echo 0 ;;
    missing) echo -1 ;;
  esac 2>/dev/null >"$COSMARA_BINFMT/$1"
}

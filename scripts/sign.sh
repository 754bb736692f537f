#!/usr/bin/env bash
# Signs Windows files (.scr, .msi) in place with Authenticode, through Debian's
# osslsigncode, with the certificate that the person making the release names:
#   COSMARA_SIGN_CERT=chain.pem COSMARA_SIGN_KEY=key.pem         a PEM certificate (chain) and its key
#   COSMARA_SIGN_PKCS12=bundle.p12 [COSMARA_SIGN_PASS=password]  or both in one PKCS#12 file
#   COSMARA_SIGN_TIMESTAMP=URL                                   a time-stamping server (needs the network)
# Without a timestamp a signature holds only while the certificate is valid.
#
# Usage: sign.sh FILE...      signs each file; fails, leaving the file as it was, on any error
#        sign.sh --given      ends with 0 when a certificate is named, 1 when not
set -euo pipefail

given() { [ -n "${COSMARA_SIGN_PKCS12:-}" ] || [ -n "${COSMARA_SIGN_CERT:-}${COSMARA_SIGN_KEY:-}" ]; }

if [ "${1:-}" = --given ]; then
  given
  exit
fi
if ! given; then
  echo "sign.sh: no certificate: set COSMARA_SIGN_CERT and COSMARA_SIGN_KEY, or COSMARA_SIGN_PKCS12" >&2
  exit 2
fi
if [ -n "${COSMARA_SIGN_PKCS12:-}" ]; then
  # The password goes through a file descriptor, not the command line others can read.
  credentials=(-pkcs12 "$COSMARA_SIGN_PKCS12" -readpass /dev/fd/3)
else
  if [ -z "${COSMARA_SIGN_CERT:-}" ] || [ -z "${COSMARA_SIGN_KEY:-}" ]; then
    echo "sign.sh: COSMARA_SIGN_CERT and COSMARA_SIGN_KEY go together" >&2
    exit 2
  fi
  credentials=(-certs "$COSMARA_SIGN_CERT" -key "$COSMARA_SIGN_KEY")
fi
timestamp=()
[ -z "${COSMARA_SIGN_TIMESTAMP:-}" ] || timestamp=(-ts "$COSMARA_SIGN_TIMESTAMP")

for file in "$@"; do
  signed="$file.signing"
  rm -f "$signed"
  if ! osslsigncode sign "${credentials[@]}" "${timestamp[@]}" -h sha256 -n "Cosmara XE" \
         -in "$file" -out "$signed" >/dev/null 3<<<"${COSMARA_SIGN_PASS:-}"; then
    rm -f "$signed"
    echo "sign.sh: signing $file failed" >&2
    exit 1
  fi
  mv "$signed" "$file"
done

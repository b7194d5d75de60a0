#!/usr/bin/env bash
# Installs the Debian packages named on the command line that are missing,
# quietly, and says nothing when all are there.  Runs as root or through sudo.
set -euo pipefail

missing=()
for pkg in "$@"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
echo "Installing: ${missing[*]}"
# i386 packages (the 32-bit Wine) need the architecture first.
if printf '%s\n' "${missing[@]}" | grep -q ':i386$\|^wine32$'; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then "${as_root[@]}" dpkg --add-architecture i386; fi
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq >/dev/null
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

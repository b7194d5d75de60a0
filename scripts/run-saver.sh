#!/usr/bin/env bash
# Builds the Linux program and starts the saver (any arguments are passed on,
# e.g. /c for the settings dialog).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-packages.sh $(cat scripts/linux-packages.txt)
cmake --preset linux >/dev/null
cmake --build --preset linux
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display here (neither DISPLAY nor WAYLAND_DISPLAY is set): start it from a desktop session." >&2
  exit 1
fi
exec build/linux/gribolin "${@:-/s}"

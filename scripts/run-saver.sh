#!/usr/bin/env bash
# Builds the Linux program and starts the saver (any arguments are passed on,
# e.g. /c for the settings dialog).  Where there is no display it writes a
# preview of the saver instead: build/linux/gribolin-preview.png and .gif.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-packages.sh $(cat scripts/linux-packages.txt)
cmake --preset linux >/dev/null
cmake --build --preset linux
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # Nothing to show it on: record what it would show instead.
  echo "No display here (neither DISPLAY nor WAYLAND_DISPLAY is set), so no saver to watch."
  echo "Writing a preview of it instead, made without a display:"
  exec build/linux/gribolin-preview --warm-up 900 --png build/linux/gribolin-preview.png \
    --gif build/linux/gribolin-preview.gif
fi
exec build/linux/gribolin "${@:-/s}"

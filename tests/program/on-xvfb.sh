#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb), and ends the server after.
#   on-xvfb.sh WIDTHxHEIGHT COMMAND...
# Xvfb picks a free display itself and says which, so tests can run side by side.
set -u
size=$1
shift
scratch=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$scratch"' EXIT
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$scratch/display")"
"$@"

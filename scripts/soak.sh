#!/usr/bin/env bash
# Soak: runs the Linux saver unpaced under Xvfb at 1920 x 1080 for (at least)
# two million frames, compares its resident memory near the start and at the
# end, then checks that a key still ends it.
#   scripts/soak.sh [PROGRAM] [FRAMES]
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/linux/gribolin}
frames=${2:-2000000}
scratch=$(mktemp -d)
source tests/program/xvfb.sh
xvfb_start 1920x1080x24
# Under set -e a failing command would end the trap early, leaving the
# server running and the status of the kill as the script's: a saver that
# has already ended is not killed.
trap '[ -z "${saver:-}" ] || kill "$saver" 2>/dev/null || true; xvfb_stop; rm -rf "$scratch"' EXIT
export DISPLAY=$xvfb_display XDG_RUNTIME_DIR=$scratch

rss() { awk '/^VmRSS:/{print $2}' "/proc/$1/status"; }

# A short run first, to know how long the frames will take on this machine.
# Long enough to include the stars filling up, and a wide margin on top:
# a long run is slower than a short one.
rate=$(GRIBOLIN_FPS=0 GRIBOLIN_FRAMES=30000 GRIBOLIN_STATS=1 "$program" /s 2>&1 | sed -n 's/.* fps=\([0-9.]*\).*/\1/p')
seconds=$(awk -v f="$frames" -v r="$rate" 'BEGIN{printf "%d", f / r * 1.5 + 10}')
echo "unpaced rate ${rate} frames/s: running about ${seconds} s"

GRIBOLIN_FPS=0 GRIBOLIN_STATS=1 "$program" /s 2>"$scratch/err" &
saver=$!
sleep 10
start_kib=$(rss $saver)
sleep $((seconds - 10))
end_kib=$(rss $saver)
echo "RSS after 10 s: ${start_kib} KiB; at the end: ${end_kib} KiB"
# A key typed as a user would: the saver covers the screen and has the focus.
xdotool key space || true
ended=no
for _ in $(seq 100); do kill -0 $saver 2>/dev/null || { ended=yes; break; }; sleep 0.1; done
status=0
wait $saver || status=$?
saver=""
ran=$(sed -n 's/.*frames=\([0-9]*\).*/\1/p' "$scratch/err")
growth=$((end_kib - start_kib))
echo "frames run: ${ran:-?}; RSS after 10 s: ${start_kib} KiB; RSS at the end: ${end_kib} KiB; growth: ${growth} KiB"
echo "ended on a key: ${ended} (status ${status})"
ok=yes
[ "${ran:-0}" -ge "$frames" ] || { echo "FAILED: fewer than $frames frames"; ok=no; }
[ "${growth#-}" -le 1024 ] || { echo "FAILED: memory grew by more than 1 MiB"; ok=no; }
[ "$ended" = yes ] && [ "$status" = 0 ] || { echo "FAILED: a key did not end it cleanly"; ok=no; }
[ "$ok" = yes ]

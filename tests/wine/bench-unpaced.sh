#!/usr/bin/env bash
# Unpaced frames a second of gribolin.scr under Wine at 1920 x 1080, for
# scripts/bench.sh (WINE_BENCH=tests/wine/bench-unpaced.sh):
#
#   bench-unpaced.sh ours    the saver as it ships
#   bench-unpaced.sh plain   the same with every yield the plain PeekMessage
#                            loop (GRIBOLIN_PLAIN_YIELD=1)
#
# Prints one number: the median of BENCH_RUNS runs (default 3) of
# GRIBOLIN_FRAMES frames each (default 2000).  Builds the "windows" preset
# first when gribolin.scr is missing.  It starts an X display and a Wine
# server of its own, in a prefix of the build tree, and stops both.
set -u
mode=${1:-}
case "$mode" in
  ours) plain_env=() ;;
  plain) plain_env=(GRIBOLIN_PLAIN_YIELD=1) ;;
  *) echo "usage: bench-unpaced.sh ours|plain" >&2; exit 2 ;;
esac
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$root/build/windows
scr=$build/src/backends/win32/gribolin.scr
if [ ! -e "$scr" ]; then
  (cd "$root" && cmake --preset windows >/dev/null && cmake --build --preset windows --target gribolin -- --quiet) >&2 ||
    exit 1
fi
prefix=$build/wine-bench-prefix
runs=${BENCH_RUNS:-3}
frames=${GRIBOLIN_FRAMES:-2000}
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

source "$here/../program/xvfb.sh"
xvfb_start 1920x1080x24 || exit 1
display=$xvfb_display
# Only what this script started: its Wine server, then its own Xvfb by id.
trap 'timeout 20 wineserver -k >/dev/null 2>&1; xvfb_stop' EXIT

median() { sort -g | awk '{v[NR]=$1} END{if (NR == 0) exit 1; print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
for _ in $(seq "$runs"); do
  env DISPLAY="$display" "${plain_env[@]}" GRIBOLIN_FPS=0 GRIBOLIN_FRAMES="$frames" GRIBOLIN_STATS=1 \
    timeout 300 bash "$here/wine-run.sh" "$prefix" "$scr" /s 2>&1 </dev/null |
    sed -n 's/.* fps=\([0-9.]*\).*/\1/p'
done | median

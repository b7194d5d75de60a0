#!/usr/bin/env bash
# The committed pictures are what assets/draw_assets.cpp draws: it draws them
# again into a folder of its own and every file must match byte for byte, so
# a change to the drawing code cannot go in without its pictures (or the
# other way round).  Usage: redraw.sh DRAW_PROGRAM ASSETS_FOLDER
set -euo pipefail
draw=$1
assets=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$draw" "$out" >/dev/null
status=0
count=0
for f in "$out"/*; do
  name=$(basename "$f")
  count=$((count + 1))
  if ! cmp -s "$f" "$assets/$name"; then
    echo "FAIL: $name as drawn differs from assets/$name (redraw with: ./draw assets, see assets/README.md)"
    status=1
  fi
done
# 36 heads, the icon and its bitmap.
if [ "$count" -ne 38 ]; then
  echo "FAIL: the program drew $count files, not 38"
  status=1
fi
exit $status

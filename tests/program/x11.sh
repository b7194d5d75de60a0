#!/usr/bin/env bash
# The real Linux program on a real X server (Xvfb), driven as a user would:
# the screen it shows, and a key that ends it.
program=$1
source "$(dirname "$0")/lib.sh"
export XDG_RUNTIME_DIR=$scratch

source "$(dirname "$0")/xvfb.sh"
xvfb_start 1024x768x24 || exit 1
xvfb=$xvfb_pid
trap 'kill $xvfb 2>/dev/null; rm -rf "$scratch"' EXIT
export DISPLAY=$xvfb_display

GRIBOLIN_TRACE="$scratch/trace" "$program" /s >"$scratch/out" 2>&1 &
saver=$!
trap 'kill $saver $xvfb 2>/dev/null; rm -rf "$scratch"' EXIT
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Form1$' | head -n 1)
check "the saver window appears" test -n "$window"
sleep 1.5
import -window root "$scratch/shot.png"
geometry=$(xwininfo -id "$window" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
check "it covers the whole screen" test "$geometry" = "1024x768"
# Stars and heads are drawn, but the screen stays mostly black.
colours=$(convert "$scratch/shot.png" -format %k info:)
black=$(convert "$scratch/shot.png" -fill white +opaque black -fill black -opaque black -format '%[fx:100*(1-mean)]' info:)
check "the scene is drawn (more than 50 colours, $colours seen)" test "$colours" -gt 50
check "the background is black (${black}% black)" awk -v b="$black" 'BEGIN{exit !(b > 80)}'
check "the saver still runs with the pointer at rest" kill -0 "$saver"

xdotool key --window "$window" space
for _ in $(seq 50); do kill -0 "$saver" 2>/dev/null || break; sleep 0.1; done
check "a key ends it within 5 seconds" bash -c "! kill -0 $saver 2>/dev/null"
wait "$saver"
check "with status 0" test $? = 0
check "through a key handler, showing the cursor and restoring the setting" \
  bash -c "grep -q '^event .* Key' '$scratch/trace' && test \"\$(tail -n 3 '$scratch/trace' | tr '\n' ' ')\" = 'cursor 1 saver 1 end '"

# Tab and Shift+Tab, which the toolkit would take for moving the focus, end
# it as any key does: typed once, or held so that the keyboard repeats it.
while IFS='|' read -r what keys; do
  GRIBOLIN_TRACE="$scratch/tab" "$program" /s >"$scratch/out" 2>&1 &
  saver=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Form1$' | head -n 1)
  for _ in $(seq 50); do [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ] && break; sleep 0.1; done
  eval "$keys"
  for _ in $(seq 50); do kill -0 "$saver" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$saver" 2>/dev/null; then
    kill "$saver"
    status="still running"
  else
    wait "$saver"
    status=$?
  fi
  xdotool keyup Tab shift 2>/dev/null
  check "$what ends it with status 0 ($status)" test "$status" = 0
  check "$what: through a key handler" grep -q '^event .* KeyDown' "$scratch/tab"
done <<'EOF'
Tab|xdotool key Tab
Shift+Tab|xdotool key shift+Tab
a held Tab|xdotool keydown Tab; sleep 1.5; xdotool keyup Tab
EOF
finish

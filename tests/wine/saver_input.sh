#!/usr/bin/env bash
# A running saver (paced, no frame limit) on Wine's X display: it covers the
# screen with its black window, sprites, stars and phrase, and a key, a real
# pointer move or a click ends it at once.
source "$(dirname "$0")/lib.sh" "$@"

start_saver() {  # start_saver TRACE: the saver runs in the background as $saver
  xdotool mousemove 2 2
  GRIBOLIN_TRACE=$1 GRIBOLIN_FPS=60 timeout 120 "$here/wine-run.sh" "$prefix" "$scr" /s \
    >"$scratch/out" 2>&1 </dev/null &
  saver=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Form1$' | head -n 1)
}

# Ends the saver if it is still running, so the next case starts alone.
stop_saver() {
  if kill -0 "$saver" 2>/dev/null; then
    xdotool key Escape 2>/dev/null
    ends_within "$saver" 10 || kill "$saver" 2>/dev/null
  fi
  wait "$saver" 2>/dev/null
}

# The scene, on a screenshot taken while the saver runs.
start_saver "$scratch/shot.trace"
check "the saver window appears" test -n "$window"
sleep 2
import -window root "$scratch/shot.png"
geometry=$(xwininfo -id "$window" | awk '/Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4}
  /Width:/{w=$2} /Height:/{h=$2} END{print w "x" h "+" x "+" y}')
check "it covers the whole screen ($geometry)" test "$geometry" = "1024x768+0+0"
colours=$(convert "$scratch/shot.png" -format %k info:)
black=$(convert "$scratch/shot.png" -fill white +opaque black -fill black -opaque black -format '%[fx:100*(1-mean)]' info:)
check "sprites, stars and the phrase are drawn ($colours colours)" test "$colours" -gt 50
check "on a black background (${black}% black)" awk -v b="$black" 'BEGIN {exit !(b > 80)}'
check "a phrase has been printed" grep -q '^print ' "$scratch/shot.trace"
check "the saver still runs with the pointer at rest" kill -0 "$saver"
stop_saver
[ -n "${GRIBOLIN_KEEP_SHOT:-}" ] && cp "$scratch/shot.png" "$GRIBOLIN_KEEP_SHOT"

# Each way a user ends the saver: what is sent, and the event that must end
# it.  Keys are typed on the real keyboard (XTEST); with no window manager
# they go to the window under the pointer, the saver's.
cases=(
  "key|xdotool key space|event Form1 KeyDown"
  "pointer move|xdotool mousemove 300 20 sleep 0.3 mousemove 700 740 sleep 0.3 mousemove 20 400|event Form1 MouseMove"
  "click|xdotool click 1|event .* MouseDown"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name action event <<<"$entry"
  # shellcheck disable=SC2086 # the action is a command line of words
  ended_by "$scratch/trace" $action
  check "a $name ends the running saver within 5 seconds, with status 0 ($status)" test "$status" = 0
  check "a $name: through its handler ($event), showing the cursor and switching the saver back on" \
    bash -c "grep -q '^$event' '$scratch/trace' && test \"\$(tail -n 3 '$scratch/trace' | tr '\n' ' ')\" = 'cursor 1 saver 1 end '"
done
finish

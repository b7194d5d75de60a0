#!/usr/bin/env bash
# gribolin.scr under Wine with two monitors side by side: the X server of ../shared/tools/two-monitors.sh (Xorg's
# dummy driver), whose second monitor is made a RandR output of its own, since Wine lists outputs, not RandR's
# monitors.  The scene on the primary monitor, the second one black, and a click or a pointer move there ending
# the saver through Form1's handler, at Form1's places.  It has its own X server and its own Wine server (prefix
# PREFIX-monitors): the programs of one Wine server are all told the first display's size.
#   two_monitors.sh PREFIX GRIBOLIN_SCR WINE_HELPER LINUX_PROGRAM TWO-MONITORS-TOOL
# Exits 77 (skipped) where Xorg's dummy driver or the tool is missing, or where Wine lists one monitor there
# (the 32-bit Wine needs the 32-bit RandR library, libxrandr2:i386, to see more).
source "$(dirname "$0")/lib.sh" "$@"
tool=${5:-}
wprefix=$prefix-monitors
skip() {
  echo "SKIP: $*"
  exit 77
}
for need in Xorg xrandr xsetroot; do command -v "$need" >/dev/null || skip "$need is not installed"; done
dummy=$(ls /usr/lib/xorg/modules/drivers/dummy_drv.so /usr/lib/*/xorg/modules/drivers/dummy_drv.so 2>/dev/null |
  head -n 1)
[ -n "$dummy" ] || skip "Xorg's dummy driver is not installed (xserver-xorg-video-dummy)"
[ -f "$tool" ] || skip "the two-monitor tool is not there: $tool"

bash "$tool" >"$scratch/display" 2>"$scratch/tool.log" &
server=$!
stop_all() {
  [ -n "${saver:-}" ] && kill "$saver" 2>/dev/null
  [ -e "$wprefix" ] && WINEPREFIX=$wprefix timeout 20 wineserver -k >/dev/null 2>&1
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -rf "$scratch"
}
trap stop_all EXIT
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
if [ ! -s "$scratch/display" ]; then
  cat "$scratch/tool.log"
  echo "FAILED: the two-monitor X server did not start"
  exit 1
fi
DISPLAY=$(head -n 1 "$scratch/display")
export DISPLAY
{ xrandr --delmonitor second && xrandr --addmode DUMMY1 1280x1024 &&
  xrandr --output DUMMY1 --mode 1280x1024 --pos 1280x0; } >"$scratch/xrandr.log" 2>&1 ||
  skip "the dummy driver's second output could not be set up: $(cat "$scratch/xrandr.log")"
# A white desktop: a monitor left uncovered shows white, not black.
xsetroot -solid white

# Wine reads the outputs as the server has them without probing; a probing query makes the new one current.
xrandr -q >/dev/null
monitors=$("$here/wine-run.sh" "$wprefix" "$helper" monitors 2>/dev/null </dev/null | tr -d '\r' | sort | tr '\n' ';')
[ "$monitors" = "0 0 1280 1024;1280 0 2560 1024;" ] ||
  skip "Wine lists these monitors here: '$monitors' (the 32-bit RandR library, libxrandr2:i386, is needed)"

# Every pixel of the screenshot's area WxH+X+Y is black.
all_black() { test "$(convert "$1" -crop "$2" +repage -fill white +opaque black -format '%[fx:mean==0]' info:)" = 1; }
# The visible covers, as "WxH+X+Y" words.
covers() {
  for id in $(xdotool search --onlyvisible --name '^gribolin$' 2>/dev/null); do
    xwininfo -id "$id" | awk '/Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4} /Width:/{w=$2}
                              /Height:/{h=$2} END{print w "x" h "+" x "+" y}'
  done | sort | tr '\n' ' '
}
wait_for_covers() {  # wait_for_covers EXPECTED
  for _ in $(seq 50); do [ "$(covers)" = "$1" ] && return 0; sleep 0.1; done
  return 1
}
# Changes the second output as a user or a plug would: xrandr ARGUMENTS, then the query that makes it current.
second_output() {
  xrandr --output DUMMY1 "$@" >>"$scratch/xrandr.log" 2>&1
  xrandr -q >/dev/null
}
start_saver() {  # start_saver TRACE [X Y]: the saver runs in the background as $saver, the pointer at X Y (on the
  # second monitor unless told)
  xdotool mousemove "${2:-1900}" "${3:-500}"
  GRIBOLIN_TRACE=$1 GRIBOLIN_FPS=60 timeout 120 "$here/wine-run.sh" "$wprefix" "$scr" /s >"$scratch/out" 2>&1 \
    </dev/null &
  saver=$!
  form1=$(timeout 60 xdotool search --sync --onlyvisible --name '^Form1$' | head -n 1)
  wait_for_covers "1280x1024+1280+0 "
}
stop_saver() {
  if kill -0 "$saver" 2>/dev/null; then
    xdotool mousemove 600 500 key Escape 2>/dev/null
    ends_within "$saver" 10 || kill "$saver" 2>/dev/null
  fi
  wait "$saver" 2>/dev/null
}

start_saver "$scratch/shot.trace"
check "the saver window appears" test -n "$form1"
check "Form1 is the primary monitor, all of it" \
  test "$(xwininfo -id "$form1" | awk '/Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4} /Width:/{w=$2}
                                     /Height:/{h=$2} END{print w "x" h "+" x "+" y}')" = "1280x1024+0+0"
check "the second monitor has one cover, all of it ($(covers))" test "$(covers)" = "1280x1024+1280+0 "
sleep 2
import -window root "$scratch/two.png"
[ -n "${GRIBOLIN_KEEP_SHOT:-}" ] && cp "$scratch/two.png" "$GRIBOLIN_KEEP_SHOT.two-monitors.png"
check "the second monitor is all black" all_black "$scratch/two.png" 1280x1024+1280+0
check "the scene is drawn on the primary (more than 50 colours)" \
  test "$(convert "$scratch/two.png" -crop 1280x1024+0+0 +repage -format %k info:)" -gt 50
check "the cover is not in the trace: one window shown, raised once" \
  test "$(grep -c -e '^show ' -e '^topmost' "$scratch/shot.trace")" = 2
stop_saver

# Each way of ending it on the second monitor, and the event that must end it, in Form1's twips.
cases=(
  "click|xdotool click 1|event Form1 MouseDown 28500 7500"
  "pointer move|xdotool mousemove 1700 300 sleep 0.3 mousemove 2300 900|event Form1 MouseMove [0-9]* [0-9]*"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name action event <<<"$entry"
  # shellcheck disable=SC2086 # the action is a command line of words
  ended_by "$scratch/trace" $action
  check "a $name on the second monitor ends the saver, with status 0 ($status)" test "$status" = 0
  check "a $name there: Form1's handler ($(grep '^event Form1' "$scratch/trace" | tail -n 1)), then the way out" \
    bash -c "grep '^event Form1' '$scratch/trace' | tail -n 1 | grep -qx '$event' &&
             test \"\$(tail -n 3 '$scratch/trace' | tr '\n' ' ')\" = 'cursor 1 saver 1 end '"
done
# The second monitor removed, added again and resized while the saver runs: covered again each time, and input
# on it as it is last ends the saver.  The pointer rests on the primary: one on a monitor that goes is
# moved by the X server, a real move that ends the saver.
start_saver "$scratch/changes" 600 500
sleep 1
second_output --off
wait_for_covers ""
check "the second monitor removed: no cover left ($(covers))" test -z "$(covers)"
second_output --mode 1280x1024 --pos 1280x0
wait_for_covers "1280x1024+1280+0 "
check "added again: covered again ($(covers))" test "$(covers)" = "1280x1024+1280+0 "
xrandr --addmode DUMMY1 1024x768 >>"$scratch/xrandr.log" 2>&1
second_output --mode 1024x768 --pos 1280x0
wait_for_covers "1024x768+1280+0 "
check "resized to 1024 x 768: the cover follows ($(covers))" test "$(covers)" = "1024x768+1280+0 "
check "the saver still runs" kill -0 "$saver"
# The pointer's move there ends it, or the click after it when the move was the first report since the start.
xdotool mousemove 1500 300 sleep 0.3 click 1
ends_within "$saver" 5
check "input on the resized monitor ends the saver through Form1's handler, at Form1's place" \
  bash -c "grep '^event Form1' '$scratch/changes' | tail -n 1 | grep -qE '^event Form1 Mouse(Move|Down) 22500 4500$'"
stop_saver
finish

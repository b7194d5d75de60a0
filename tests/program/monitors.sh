#!/usr/bin/env bash
# The real program with two monitors side by side, as two-monitors.sh makes them (Xorg's dummy driver, two
# RandR monitors of 1280 x 1024): the scene on the primary, the other monitor black and covered, covered again
# when the monitors change while it runs, and a click, a key or a pointer move there ending the saver.
#   monitors.sh PROGRAM TWO-MONITORS-TOOL XVFB-HELPER CURSOR-HELPER TEST-HOST
# Exits 77 (skipped) where Xorg's dummy driver or the tool is missing.
program=$1
tool=$2
on_xvfb=$3
cursor=$4
host_program=$5
source "$(dirname "$0")/lib.sh"
export XDG_RUNTIME_DIR=$scratch

dummy=$(ls /usr/lib/xorg/modules/drivers/dummy_drv.so /usr/lib/*/xorg/modules/drivers/dummy_drv.so 2>/dev/null |
  head -n 1)
for need in Xorg xrandr xsetroot; do
  command -v "$need" >/dev/null || { echo "SKIP: $need is not installed (see scripts/linux-packages.txt)"; exit 77; }
done
[ -n "$dummy" ] || { echo "SKIP: Xorg's dummy driver is not installed (xserver-xorg-video-dummy)"; exit 77; }
[ -f "$tool" ] || { echo "SKIP: the two-monitor tool is not there: $tool"; exit 77; }

bash "$tool" >"$scratch/display" 2>"$scratch/tool.log" &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -rf "$scratch"' EXIT
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
if [ ! -s "$scratch/display" ]; then
  cat "$scratch/tool.log"
  echo "FAILED: the two-monitor X server did not start"
  exit 1
fi
export DISPLAY=$(head -n 1 "$scratch/display")
# A white desktop: a monitor left uncovered shows white, not black.
xsetroot -solid white

# Every pixel of the screenshot's area WxH+X+Y is black.
all_black() {  # all_black PNG AREA
  test "$(convert "$1" -crop "$2" +repage -fill white +opaque black -format '%[fx:mean==0]' info:)" = 1
}
not_all_black() { ! all_black "$@"; }
# The saver's last event before its end, as the trace has it.
last_event() { grep '^event ' "$1" | tail -n 1; }
# The visible cover windows, as "WxH+X+Y" lines.
covers() {
  for id in $(xdotool search --onlyvisible --name '^gribolin$' 2>/dev/null); do
    xwininfo -id "$id" | awk '/Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4} /Width:/{w=$2}
                              /Height:/{h=$2} END{print w "x" h "+" x "+" y}'
  done | sort
}
wait_for_covers() {  # wait_for_covers EXPECTED
  for _ in $(seq 50); do [ "$(covers)" = "$1" ] && return 0; sleep 0.1; done
  echo "covers seen: $(covers | tr '\n' ' ')"
  return 1
}
start_saver() {  # start_saver TRACE
  GRIBOLIN_SEED=7 GRIBOLIN_TRACE="$1" "$program" /s >"$scratch/out" 2>&1 &
  saver=$!
  form1=$(timeout 20 xdotool search --sync --onlyvisible --name '^Form1$' | head -n 1)
}
ended_with_0() {
  for _ in $(seq 50); do kill -0 "$saver" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$saver" 2>/dev/null && { kill "$saver"; wait "$saver"; return 1; }
  wait "$saver"
}

check "Qt sees two monitors" test "$(xrandr --listmonitors | head -n 1)" = "Monitors: 2"

# The two monitors as the tool makes them: the covering, then the monitors changed under it.
start_saver "$scratch/click"
check "the saver window appears" test -n "$form1"
check "the second monitor gets one cover, full screen on it" wait_for_covers "1280x1024+1280+0"
sleep 1
import -window root "$scratch/two.png"
check "the second monitor is all black" all_black "$scratch/two.png" 1280x1024+1280+0
check "Form1 is on the primary monitor, all of it" \
  test "$(xwininfo -id "$form1" | awk '/Width:/{w=$2} /Height:/{h=$2} /Absolute upper-left X:/{x=$4}
                                    END{print w "x" h "+" x}')" = "1280x1024+0"
check "the scene is drawn there (more than 50 colours)" \
  test "$(convert "$scratch/two.png" -crop 1280x1024+0+0 +repage -format %k info:)" -gt 50

# The tool's second monitor has no CRTC behind it, so the pointer cannot go there; a real output replaces it.
xrandr --delmonitor second
check "a monitor taken away takes its cover with it" wait_for_covers ""
# Smaller than the first, so that a cover left at the old size shows too.  (Qt 6.4 on X11 does not report a
# mode changed on a monitor it has, so a resize is tested on the offscreen platform, in the backend's tests.)
xrandr --addmode DUMMY1 1024x768 && xrandr --output DUMMY1 --mode 1024x768 --pos 1280x0
check "a monitor added while it runs is covered" wait_for_covers "1024x768+1280+0"
sleep 0.5
import -window root "$scratch/changed.png"
check "and all black" all_black "$scratch/changed.png" 1024x768+1280+0
# Another primary: the scene stays where it is, and so does the cover.
xrandr --output DUMMY1 --primary
sleep 0.5
check "with the second monitor made the primary, it stays covered" wait_for_covers "1024x768+1280+0"
check "and Form1 stays on the first" test "$(xdotool getwindowgeometry "$form1" | awk '/Position/{print $2}')" = "0,0"
xrandr --output DUMMY0 --primary
check "the saver still runs" kill -0 "$saver"
xdotool mousemove 1900 500 click 1
check "a click on the second monitor ends it with status 0" ended_with_0
check "as Form1's press, in twips from Form1's corner" \
  test "$(last_event "$scratch/click")" = "event Form1 MouseDown 28500 7500"

check "with no saver the pointer shows over the second monitor" test "$("$cursor")" -gt 0
start_saver "$scratch/key"
check "covered again at the next start" wait_for_covers "1024x768+1280+0"
sleep 1
check "the cursor is hidden over the cover" test "$("$cursor")" = 0
check "the pointer resting on the cover does not end it" kill -0 "$saver"
xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^gribolin$' | head -n 1)" key a
check "a key to the cover ends it with status 0" ended_with_0
check "as Form1's key" test "$(last_event "$scratch/key")" = "event Form1 KeyDown"

start_saver "$scratch/move"
wait_for_covers "1024x768+1280+0"
sleep 1
xdotool mousemove 1900 600
sleep 0.3
xdotool mousemove 1950 650
check "a real pointer move on the cover ends it with status 0" ended_with_0
check "as Form1's move, past Form1's right edge" \
  awk -v e="$(last_event "$scratch/move")" 'BEGIN{split(e, f, " "); exit !(f[3] == "MouseMove" && f[4] >= 19200)}'

# Hosted, the host covers what it wants to: the saver covers nothing.
"$host_program" 480 300 120 90 '#3a5f8a' >"$scratch/host.id" &
host=$!
for _ in $(seq 50); do [ -s "$scratch/host.id" ] && break; sleep 0.1; done
"$program" --window-id "$(cat "$scratch/host.id")" >/dev/null 2>&1 &
saver=$!
timeout 20 xdotool search --sync --onlyvisible --name '^Form1$' >/dev/null
sleep 1
import -window root "$scratch/hosted.png"
check "hosted, no cover" test -z "$(covers)"
check "and the second monitor shows the host's backdrop" not_all_black "$scratch/hosted.png" 1024x768+1280+0
kill "$saver" "$host"
wait "$saver" "$host" 2>/dev/null

# The covers are none of the saver's objects: with the same seed the trace is the one a single monitor of the
# same size gives.
export GRIBOLIN_FPS=0 GRIBOLIN_SEED=42 GRIBOLIN_FRAMES=120
GRIBOLIN_TRACE="$scratch/both" timeout 60 "$program" /s >/dev/null 2>&1
GRIBOLIN_TRACE="$scratch/one" bash "$on_xvfb" 1280x1024 timeout 60 "$program" /s >/dev/null 2>&1
until_first_tick "$scratch/both" >"$scratch/both.head"
until_first_tick "$scratch/one" >"$scratch/one.head"
check "the trace with two monitors is the trace with one" \
  bash -c "test -s '$scratch/one.head' && cmp -s '$scratch/one.head' '$scratch/both.head'"
finish

#!/usr/bin/env bash
# The program on X servers of the colour depths Xvfb offers besides 24 bits.
# Where Qt can draw (15, 16 and 30 bits) the saver draws its scene and ends
# cleanly, unpaced as well, and the dialog is drawn and works; built with
# AddressSanitizer, nothing is read past an image.  Where Qt cannot draw
# (8 bits), the program says so in one line and ends with status 2.
#   depths.sh GRIBOLIN
program=$1
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/xvfb.sh"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM QT_XCB_NO_MITSHM XSCREENSAVER_WINDOW
export XDG_RUNTIME_DIR=$scratch XDG_CONFIG_HOME=$scratch/config
pids=""
trap 'kill $pids 2>/dev/null; rm -rf "$scratch"' EXIT

# Waits up to 20 s for process $1 to end; sets $status ("timeout" when it
# had to be killed).
ended() {
  for _ in $(seq 200); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$1" 2>/dev/null; then
    kill -KILL "$1"
    wait "$1" 2>/dev/null
    status=timeout
  else
    wait "$1"
    status=$?
  fi
}
# The sanitizer's reports and Qt's complaints about painting, in file $1.
clean() { ! grep -E 'AddressSanitizer|QPainter|QWidget::paintEngine' "$1"; }

for depth in 8 15 16 30; do
  xvfb_start "1024x768x$depth" || exit 1
  pids="$pids $xvfb_pid"
  export DISPLAY=$xvfb_display
  if [ "$depth" = 8 ]; then
    expected="gribolin: cannot draw on the X display \"$DISPLAY\": its colour depth is 8 bits,"
    expected="$expected and gribolin needs 15 or more"
    for args in /s /c; do
      timeout 30 "$program" $args >"$scratch/out" 2>"$scratch/err" </dev/null
      status=$?
      check "8 bits, $args: status 2 ($status)" test "$status" = 2
      check "8 bits, $args: that one line ($(head -c 300 "$scratch/err"))" \
        test "$(cat "$scratch/err")" = "$expected"
    done
    xvfb_stop
    continue
  fi

  # Unpaced, and long enough that heads cross every edge of the screen: the
  # read past Qt's image came with a head at the bottom.
  GRIBOLIN_SEED=2 GRIBOLIN_FPS=0 GRIBOLIN_FRAMES=5000 GRIBOLIN_TRACE="$scratch/unpaced$depth" \
    timeout 120 "$program" /s >"$scratch/out" 2>"$scratch/err$depth" </dev/null
  status=$?
  check "$depth bits: 5000 unpaced frames end with status 0 ($status)" test "$status" = 0
  check "$depth bits: through the saver's own end" test "$(tail -n 1 "$scratch/unpaced$depth")" = end
  check "$depth bits: no report of the sanitizer, no failed painting" clean "$scratch/err$depth"

  # Paced, as a user sees it: the scene is on the screen, and a key ends it.
  GRIBOLIN_TRACE="$scratch/paced$depth" "$program" /s >"$scratch/out" 2>"$scratch/perr$depth" </dev/null &
  saver=$!
  pids="$pids $saver"
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Form1$' | head -n 1)
  sleep 1.5
  import -window root "$scratch/shot$depth.png"
  colours=$(convert "$scratch/shot$depth.png" -format %k info:)
  check "$depth bits: the scene is drawn (more than 50 colours, $colours seen)" test "${colours:-0}" -gt 50
  # Through the X server as typed, to the window with the keyboard.
  xdotool key space
  ended "$saver"
  check "$depth bits: a key ends it with status 0 ($status)" test "$status" = 0
  check "$depth bits: paced, nothing reported either" clean "$scratch/perr$depth"

  # The dialog: drawn, and Return on its button writes the file.
  "$program" /c >"$scratch/out" 2>"$scratch/derr$depth" </dev/null &
  dialog=$!
  pids="$pids $dialog"
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Form2$' | head -n 1)
  for _ in $(seq 50); do [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ] && break; sleep 0.1; done
  geometry=$(xwininfo -id "$window" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /Width:/{w=$2} /Height:/{h=$2} END{print w "x" h "+" x "+" y}')
  import -window root -crop "$geometry" "$scratch/dialog$depth.png"
  colours=$(convert "$scratch/dialog$depth.png" -format %k info:)
  check "$depth bits: the dialog is drawn ($colours colours)" test "${colours:-0}" -gt 8
  rm -f "$XDG_CONFIG_HOME/gribolin.ini"
  xdotool key Return
  ended "$dialog"
  check "$depth bits: Return ends the dialog with status 0 ($status)" test "$status" = 0
  check "$depth bits: and it wrote the file" test -s "$XDG_CONFIG_HOME/gribolin.ini"
  check "$depth bits: the dialog drew without a report" clean "$scratch/derr$depth"
  xvfb_stop
done
finish

#!/usr/bin/env bash
# Where no display can be reached, the program says so in one line on
# standard error, naming what it tried, and ends with status 2, in every
# mode that needs a display; Qt's offscreen platform needs none, and one
# display that answers is enough.
#   no_display.sh GRIBOLIN
program=$1
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/xvfb.sh"
unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET QT_QPA_PLATFORM XDG_SESSION_TYPE XSCREENSAVER_WINDOW
export XDG_RUNTIME_DIR=$scratch XDG_CONFIG_HOME=$scratch/config XAUTHORITY=$scratch/our-cookies

# A server that lets no one in: it wants a cookie that we do not have.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
xauth -f "$scratch/its-cookies" add :0 MIT-MAGIC-COOKIE-1 "$cookie" 2>/dev/null
xvfb_start 320x240x24 -auth "$scratch/its-cookies" || exit 1
locked=$xvfb_display locked_pid=$xvfb_pid
# A server that takes the connection and never answers: a stopped one.
xvfb_start 320x240x24 || exit 1
stopped=$xvfb_display stopped_pid=$xvfb_pid
kill -STOP "$stopped_pid"
# And one that works.
xvfb_start 320x240x24 || exit 1
working=$xvfb_display working_pid=$xvfb_pid
servers="$stopped_pid $locked_pid $working_pid"
trap 'kill -CONT $stopped_pid; for pid in $servers; do xvfb_stop $pid; done; rm -rf "$scratch"' EXIT

# Each case: the settings (blank-separated), the arguments, and what the
# program must print on standard error, a pattern for the whole of it.
cannot='gribolin: cannot open a display:'
no_x='DISPLAY is not set'
no_wayland='WAYLAND_DISPLAY is not set'
gone='the Wayland display "gone" does not answer'
chosen='(QT_QPA_PLATFORM=wayland)'
cases=(
  "|/s|$cannot $no_x and $no_wayland"
  "|/c|$cannot $no_x and $no_wayland"
  "XSCREENSAVER_WINDOW=0x400008|/s|$cannot $no_x and $no_wayland"
  "DISPLAY=$locked|/s|$cannot the X display \"$locked\" refuses the connection (*) and $no_wayland"
  "DISPLAY=$stopped|/c|$cannot the X display \"$stopped\" does not answer and $no_wayland"
  "DISPLAY=nonsense|/s|$cannot DISPLAY=\"nonsense\" is not the name of an X display and $no_wayland"
  "WAYLAND_DISPLAY=gone|/s|$cannot $gone and $no_x"
  "WAYLAND_DISPLAY=gone DISPLAY=$locked|/s|$cannot $gone and the X display \"$locked\" refuses the connection (*)"
  "QT_QPA_PLATFORM=xcb|/s|$cannot $no_x (QT_QPA_PLATFORM=xcb)"
  "QT_QPA_PLATFORM=wayland DISPLAY=$working|/s|$cannot the Wayland display \"wayland-0\" does not answer $chosen"
)
for case in "${cases[@]}"; do
  IFS='|' read -r settings args expected <<<"$case"
  # shellcheck disable=SC2086 # the settings are words on purpose
  env $settings timeout 30 "$program" $args >"$scratch/out" 2>"$scratch/err" </dev/null
  status=$?
  check "${settings:-nothing set} $args: status 2 ($status)" test "$status" = 2
  # shellcheck disable=SC2053 # the expected text is a pattern
  check "${settings:-nothing set} $args: one line, naming what was tried ($(head -c 300 "$scratch/err"))" \
    bash -c '[ "$(wc -l <"$1")" = 1 ] && [[ $(cat "$1") == $2 ]]' - "$scratch/err" "$expected"
done

# What needs no display still runs without one.
check "a text that chooses nothing ends with status 0, saying nothing" \
  bash -c '"$1" /p 1234 2>"$2"; [ $? = 0 ] && [ ! -s "$2" ]' - "$program" "$scratch/err"
check "QT_QPA_PLATFORM=offscreen runs the saver with no display (status 0)" \
  env QT_QPA_PLATFORM=offscreen GRIBOLIN_FPS=0 GRIBOLIN_FRAMES=30 GRIBOLIN_TRACE="$scratch/offscreen" \
  timeout 30 "$program" /s
check "and it ends through its own clean end" test "$(tail -n 1 "$scratch/offscreen")" = end
# Qt tries Wayland first, then X11: an X display that answers is enough.
check "with WAYLAND_DISPLAY naming nothing, the X display that answers is used (status 0)" \
  env WAYLAND_DISPLAY=gone DISPLAY="$working" GRIBOLIN_FPS=0 GRIBOLIN_FRAMES=30 timeout 30 "$program" /s
finish

#!/usr/bin/env bash
# The real XScreenSaver daemon on Xvfb with gribolin in its programs list:
# told to blank, it runs gribolin in the window it made, and when told to
# unblank it ends it with SIGTERM.  Exits 77 (skipped) only when XScreenSaver
# cannot run here at all.
#   xscreensaver.sh GRIBOLIN
program=$1
source "$(dirname "$0")/lib.sh"

skip() {
  echo "skipped: $1"
  exit 77
}
command -v xscreensaver >/dev/null && command -v xscreensaver-command >/dev/null ||
  skip "XScreenSaver is not installed (Debian: xscreensaver)"

# XScreenSaver launches no hack as root: then the daemon runs as nobody, with
# a home, a copy of the program and a trace folder that nobody may use.
as_user=()
if [ "$(id -u)" = 0 ]; then
  id nobody >/dev/null 2>&1 && command -v setpriv >/dev/null || skip "running as root, with no user 'nobody' to run XScreenSaver as"
  as_user=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
fi
chmod 755 "$scratch"
home=$scratch/home
mkdir -p "$home" "$scratch/out"
cp "$program" "$scratch/gribolin"
chmod 755 "$scratch/gribolin"
trace=$scratch/out/trace
cat >"$home/.xscreensaver" <<EOF
mode:		one
selected:	0
lock:		False
fade:		False
unfade:		False
splash:		False
dpmsEnabled:	False
timeout:	0:30:00
programs:	GRIBOLIN_TRACE=$trace GRIBOLIN_SEED=11 $scratch/gribolin --root \n
EOF
[ "$(id -u)" = 0 ] && chown -R nobody "$home" "$scratch/out"

source "$(dirname "$0")/xvfb.sh"
xvfb_start 800x600x24 || exit 1
pids=$xvfb_pid
trap 'kill $pids 2>/dev/null; rm -rf "$scratch"' EXIT
export DISPLAY=$xvfb_display

"${as_user[@]}" env HOME="$home" xscreensaver -no-splash -verbose >"$scratch/log" 2>&1 </dev/null &
daemon=$!
pids="$daemon $pids"
answers() {
  for _ in $(seq 100); do
    xscreensaver-command -time >/dev/null 2>&1 && return 0
    kill -0 "$daemon" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
if ! answers; then
  cat "$scratch/log"
  check "the XScreenSaver daemon starts and answers" false
  finish
  exit
fi

xscreensaver-command -activate >/dev/null 2>&1
drawn() {
  for _ in $(seq 200); do
    [ "$(grep -c '^pixel ' "$trace" 2>/dev/null)" -ge 300 ] && return 0
    sleep 0.1
  done
  return 1
}
check "told to blank, XScreenSaver runs gribolin and the scene draws" drawn
hack=$(sed -n 's/.*forked ".*gribolin --root" in pid \([0-9]*\) on window \(0x[0-9a-f]*\).*/\1 \2/p' "$scratch/log" | tail -n 1)
read -r hack_pid window <<<"$hack"
[ -n "$hack_pid" ] && pids="$hack_pid $pids"
check "in the window XScreenSaver made for it ($window)" \
  test -n "$window" -a "$(head -n 1 "$trace" 2>/dev/null)" = "host $((window))"
import -window root "$scratch/shot.png"
colours=$(convert "$scratch/shot.png" -format %k info:)
black=$(convert "$scratch/shot.png" -fill white +opaque black -fill black -opaque black -format '%[fx:100*(1-mean)]' info:)
check "the screen shows the scene (more than 50 colours, $colours seen)" test "$colours" -gt 50
check "on black (${black}% black)" awk -v b="$black" 'BEGIN{exit !(b > 80)}'
check "hosted, it left the cursor, the system's saver and the stacking to XScreenSaver" \
  bash -c "! grep -q '^\(cursor\|saver\|topmost\)' '$trace'"

xscreensaver-command -deactivate >/dev/null 2>&1
ended() {
  for _ in $(seq 100); do
    [ "$(tail -n 2 "$trace" | tr '\n' ' ')" = "event Form1 QueryUnload end " ] && return 0
    sleep 0.1
  done
  return 1
}
check "told to unblank, XScreenSaver ends it, through its own clean end" ended
finish

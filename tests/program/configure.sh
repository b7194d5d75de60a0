#!/usr/bin/env bash
# "gribolin /c" on a real X server (Xvfb), driven by keys as a user would:
# the small centred dialog, the file its Ok button writes, the status the
# program ends with, and what a settings file that cannot be replaced gives.
program=$1
poke=$2
source "$(dirname "$0")/lib.sh"
export XDG_RUNTIME_DIR=$scratch

source "$(dirname "$0")/xvfb.sh"
xvfb_start 1280x800x24 || exit 1
xvfb=$xvfb_pid
trap 'kill $xvfb 2>/dev/null; rm -rf "$scratch"' EXIT
export DISPLAY=$xvfb_display

export XDG_CONFIG_HOME=$scratch/config
file=$XDG_CONFIG_HOME/gribolin.ini

# open_dialog NAME: starts "gribolin /c" with its trace in $scratch/NAME and
# waits for the dialog; sets $pid and $window.
open_dialog() {
  GRIBOLIN_TRACE="$scratch/$1" "$program" /c >"$scratch/$1.out" 2>"$scratch/$1.err" &
  pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Form2$' | head -n 1)
  # The keys go to the window with the keyboard; wait until it has it.
  for _ in $(seq 50); do [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ] && break; sleep 0.1; done
}

# ended: waits up to 10 seconds for the program; sets $status.
ended() {
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    status=timeout
  else
    wait "$pid"
    status=$?
  fi
}

bytes_are() { test "$(od -An -tx1 "$1" | tr -s ' \n' ' ')" = " $2 "; }

# 1. The first run: no folder yet.  Tab to the bar, two steps right, Alt+O.
open_dialog first
check "the dialog appears" test -n "$window"
read -r x y w h < <(xwininfo -id "$window" |
  awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
check "it is small (${w}x${h})" test "$w" -lt 200 -a "$h" -lt 200
check "it is centred (at $x,$y)" test $((2 * x + w - 1280)) -ge -1 -a $((2 * x + w - 1280)) -le 1 \
  -a $((2 * y + h - 800)) -ge -1 -a $((2 * y + h - 800)) -le 1
check "it has no frame from the window system" bash -c "xprop -id $window _MOTIF_WM_HINTS | grep -q '0x2, 0x1, 0x0'"
import -window root -crop "${w}x${h}+${x}+${y}" "$scratch/dialog.png"
colours=$(convert "$scratch/dialog.png" -format %k info:)
check "it is drawn (caption, label, bar and button: $colours colours)" test "$colours" -gt 8
xdotool key Tab Right Right
sleep 0.3
import -window root -crop "${w}x${h}+${x}+${y}" "$scratch/moved.png"
check "the bar moved and the label follows" bash -c "! cmp -s '$scratch/dialog.png' '$scratch/moved.png'"
xdotool key alt+o
ended
check "Alt+O ends the program with status 0 (got $status)" test "$status" = 0
check "the folder was made and the file holds 20 35 32 20 0d 0a" bytes_are "$file" "20 35 32 20 0d 0a"
check "nothing else is in the folder" test "$(ls -A "$XDG_CONFIG_HOME")" = gribolin.ini
check "the saver setting and the cursor were not touched, Form1 never made" \
  bash -c "! grep -Eq '^(saver|cursor|topmost|load Form1)' '$scratch/first'"
check "the dialog unloaded last" test "$(tail -n 1 "$scratch/first")" = "unload Form2"

# 2. A longer file is wholly replaced; Enter on the button writes 50.
head -c 500 /dev/zero | tr '\0' 'x' >"$file"
open_dialog second
xdotool key Return
ended
check "Return ends the program with status 0 (got $status)" test "$status" = 0
check "the file now holds 20 35 30 20 0d 0a and nothing more" bytes_are "$file" "20 35 30 20 0d 0a"

# 3. A read-only file: a message naming the file, status 1, the file as it was.
cp "$file" "$scratch/before"
chmod 444 "$file"
open_dialog third
xdotool key Return
box=$(timeout 20 xdotool search --sync --onlyvisible --name '^gribolin$' | head -n 1)
check "a message box tells the user" test -n "$box"
check "standard error names the file" grep -q "$file" "$scratch/third.err"
for _ in $(seq 50); do [ "$(xdotool getwindowfocus 2>/dev/null)" = "$box" ] && break; sleep 0.1; done
xdotool key Return
ended
check "the program ends with status 1 (got $status)" test "$status" = 1
check "the file is as it was" cmp -s "$file" "$scratch/before"
check "no stray file is left" test "$(ls -A "$XDG_CONFIG_HOME")" = gribolin.ini

# 4. The dialog's window gone by someone else's doing: closed as a window
# manager closes it, destroyed by another client, or unmapped by one.  The
# program ends with status 0 and the file is as it was.
chmod 644 "$file"
while IFS='|' read -r what how; do
  open_dialog gone
  eval "$how"
  ended
  check "$what: the program ends with status 0 (got $status)" test "$status" = 0
  check "$what: the file is as it was" cmp -s "$file" "$scratch/before"
  check "$what: nothing else is in the folder" test "$(ls -A "$XDG_CONFIG_HOME")" = gribolin.ini
  check "$what: nothing was written" bash -c "! grep -q '^file ' '$scratch/gone'"
  check "$what: and nothing said ($(head -c 200 "$scratch/gone.err"))" test ! -s "$scratch/gone.err"
done <<'EOF'
closed by the window manager|"$poke" delete "$window"
destroyed by another client|xdotool windowclose "$window"
unmapped by another client|xdotool windowunmap "$window"
EOF

# 5. Iconified by a window manager it is not gone: mapped again, its Ok
# button still writes the file.
open_dialog iconified
"$poke" iconify "$window"
xdotool windowmap --sync "$window" windowfocus --sync "$window" key Return
ended
check "iconified and shown again, Return still ends it with status 0 (got $status)" test "$status" = 0
check "and the file was written" grep -q '^file close' "$scratch/iconified"
finish

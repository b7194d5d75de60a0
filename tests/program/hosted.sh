#!/usr/bin/env bash
# Hosted mode on a real X server (Xvfb): gribolin draws in a window that a
# stand-in host made, as XScreenSaver, xsecurelock and MATE's saver have it
# do, and ends when the host sends SIGTERM.
#   hosted.sh GRIBOLIN TEST_HOST BUILD_DIR TEST_POKE
program=$1
host_program=$2
build=$3
poke=$4
source "$(dirname "$0")/lib.sh"
export XDG_RUNTIME_DIR=$scratch

status_of() { "$@" >"$scratch/out" 2>"$scratch/err" </dev/null; echo $?; }
# Waits for process $1 to end (at most 10 s, then it is killed) and gives
# its exit status; it looks every 10 ms.
wait_end() {
  # An ended child stays a zombie until waited for, so ask ps for its state.
  for _ in $(seq 1000); do
    case "$(ps -o stat= -p "$1" 2>/dev/null)" in '' | Z*) break ;; esac
    sleep 0.01
  done
  kill -KILL "$1" 2>/dev/null
  wait "$1"
}

# ---- Bad window ids: refused before any display is opened ----
while IFS='|' read -r what variable args says; do
  eval "set -- $args"
  check "$what: status 2" \
    test "$(status_of env -u DISPLAY -u WAYLAND_DISPLAY XSCREENSAVER_WINDOW="$variable" "$program" "$@")" = 2
  check "$what: the message says what is wrong" grep -qF -- "$says" "$scratch/err"
done <<'EOF'
--window-id with a bad id||"--window-id" "zzz"|--window-id "zzz" is not valid: expected a window id
--window-id with no id||"--window-id"|--window-id needs the id of the window
-window-id with no id||"-window-id" ""|-window-id needs the id of the window
XSCREENSAVER_WINDOW=zzz|zzz|"--root"|XSCREENSAVER_WINDOW="zzz" is not valid
XSCREENSAVER_WINDOW=zzz, no argument|zzz||XSCREENSAVER_WINDOW="zzz" is not valid
EOF

# The settings dialog has no QueryUnload handler: SIGTERM ends it as it ends
# any program, killed by the signal (status 128 + 15).
QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$scratch "$program" /c >/dev/null 2>&1 &
dialog=$!
# Whether process $1 catches SIGTERM (bit 15 of its caught-signals mask).
catches_term() { (($(awk '/^SigCgt:/{print "0x" $2}' "/proc/$1/status" 2>/dev/null || echo 0) & 0x4000)); }
for _ in $(seq 100); do catches_term "$dialog" && break; sleep 0.1; done
check "the dialog's process catches SIGTERM" catches_term "$dialog"
kill -TERM "$dialog"
wait_end "$dialog"
status=$?
check "SIGTERM to the settings dialog kills it as usual (status $status)" test "$status" = 143

# Run mode handles them: the saver ends as on a key, putting back what it
# changed.  SIGHUP is what a closed terminal or a logout sends.
for signal in TERM HUP; do
  QT_QPA_PLATFORM=offscreen GRIBOLIN_TRACE="$scratch/run$signal" "$program" /s >/dev/null 2>&1 &
  saver=$!
  for _ in $(seq 100); do grep -q '^pixel ' "$scratch/run$signal" 2>/dev/null && break; sleep 0.1; done
  kill -"$signal" "$saver"
  wait_end "$saver"
  status=$?
  check "SIG$signal ends run mode with status 0 ($status)" test "$status" = 0
  check "SIG$signal: through EndSaver, the cursor shown and the setting put back" \
    test "$(tail -n 4 "$scratch/run$signal" | tr '\n' ' ')" = "event Form1 QueryUnload cursor 1 saver 1 end "
done
# Started with hang-ups ignored, as nohup starts it, it keeps ignoring them.
(trap '' HUP && QT_QPA_PLATFORM=offscreen GRIBOLIN_TRACE="$scratch/nohup" exec "$program" /s >/dev/null 2>&1) &
saver=$!
for _ in $(seq 100); do grep -q '^pixel ' "$scratch/nohup" 2>/dev/null && break; sleep 0.1; done
kill -HUP "$saver"
sleep 0.3
check "under nohup a SIGHUP leaves it running" kill -0 "$saver"
kill -TERM "$saver"
wait_end "$saver"

# ---- A real X server and a stand-in host ----
source "$(dirname "$0")/xvfb.sh"
xvfb_start 1024x768x24 || exit 1
pids="$xvfb_pid"
trap 'kill $pids 2>/dev/null; rm -rf "$scratch"' EXIT
export DISPLAY=$xvfb_display

backdrop='#3a5f8a'
"$host_program" 480 300 120 90 "$backdrop" >"$scratch/host.id" &
pids="$pids $!"
for _ in $(seq 50); do [ -s "$scratch/host.id" ] && break; sleep 0.1; done
host=$(cat "$scratch/host.id")
check "the stand-in host made its window ($host)" test -n "$host"

check "a window the X server does not know: status 2" \
  test "$(status_of "$program" --window-id 0x7ffff0)" = 2
check "and the message names it" grep -qF "cannot draw in window 0x7ffff0 (from --window-id): the X server knows no window 0x7ffff0" "$scratch/err"
# Ids that name something other than a window one can draw in.
for kind in pixmap input-only; do
  "$poke" "$kind" >"$scratch/$kind.id" &
  pids="$pids $!"
  for _ in $(seq 50); do [ -s "$scratch/$kind.id" ] && break; sleep 0.1; done
done
pixmap=$(cat "$scratch/pixmap.id")
input_only=$(cat "$scratch/input-only.id")
while IFS='|' read -r what id says; do
  check "$what ($id): status 2" test "$(status_of timeout 20 "$program" --window-id "$id")" = 2
  check "$what: the message says why" grep -qF "cannot draw in window $id (from --window-id): $says" "$scratch/err"
done <<EOF
a pixmap's id|$pixmap|the X server knows no window $pixmap
an input-only window|$input_only|window $input_only is an input-only window, which nothing can be drawn in
EOF

# Waits until file $1 holds at least $2 lines matching $3 (at most 20 s).
wait_for_lines() {
  for _ in $(seq 200); do
    local n
    n=$(grep -c -- "$3" "$1" 2>/dev/null)
    [ "${n:-0}" -ge "$2" ] && return 0
    sleep 0.1
  done
  return 1
}
# The Form1 window inside the host's window, and its size.
form_window() { xwininfo -children -id "$host" | awk '/"Form1"/{print $1}'; }
form_size() { xwininfo -children -id "$host" | awk '/"Form1"/{print $(NF-1)}' | sed 's/+.*//'; }

# ---- The control: in run mode the pointer moves used below end the saver ----
GRIBOLIN_TRACE="$scratch/runmode" "$program" /s >/dev/null 2>&1 &
saver=$!
pids="$pids $saver"
check "run mode draws, full screen over the host" wait_for_lines "$scratch/runmode" 100 '^pixel '
# Several steps: a report where the pointer rests only clears the saver's
# record of it, and the heads moving under it may cause one.
pointer_walk() {
  for xy in "200 200" "260 230" "320 260" "380 290" "440 320" "500 350"; do
    xdotool mousemove $xy
    sleep 0.1
  done
}
pointer_walk
for _ in $(seq 50); do kill -0 "$saver" 2>/dev/null || break; sleep 0.1; done
check "in run mode these pointer moves end it" bash -c "! kill -0 $saver 2>/dev/null"
kill "$saver" 2>/dev/null
wait "$saver"

# ---- Hosted in XSCREENSAVER_WINDOW, as XScreenSaver runs its hacks ----
XSCREENSAVER_WINDOW=$host GRIBOLIN_TRACE="$scratch/trace" GRIBOLIN_SEED=3 "$program" --root >"$scratch/out" 2>&1 &
saver=$!
pids="$pids $saver"
check "the scene is drawing" wait_for_lines "$scratch/trace" 300 '^pixel '
import -window root "$scratch/shot.png"
# Paint the host's rectangle over with the backdrop: one colour left means
# that nothing outside the host's window was touched.
outside=$(convert "$scratch/shot.png" -fill "$backdrop" -draw 'rectangle 120,90 599,389' -format %k info:)
corner=$(convert "$scratch/shot.png" -format '%[hex:p{0,0}]' info:)
inside=$(convert "$scratch/shot.png" -crop 480x300+120+90 +repage -format %k info:)
check "outside the host's window the screen is untouched ($outside colour, $corner)" \
  test "$outside" = 1 -a "$corner" = 3A5F8A
check "inside it the scene is drawn ($inside colours)" test "$inside" -gt 50
check "the saver window is a child of the host's, of its size ($(form_size))" test "$(form_size)" = 480x300
check "the trace starts by naming the host's window" test "$(head -n 1 "$scratch/trace")" = "host $((host))"
tpp=$(awk '/^metrics /{print $4; exit}' "$scratch/trace")
check "every screen size read is the host's, 480 x 300 pixels at $tpp twips a pixel ($(awk '/^metrics /' "$scratch/trace" | sort | uniq -c | head -n 4 | tr -s ' \n' ' '))" \
  awk -v w="$((480 * ${tpp%.*}))" -v h="$((300 * ${tpp%.*}))" \
  '/^metrics /{n++; if ($2 != w || $3 != h) bad++} END{exit !(n > 0 && bad == 0)}' "$scratch/trace"
check "hosted, the cursor, the system's saver and the stacking are left alone" \
  bash -c "! grep -q '^\(cursor\|saver\|topmost\)' '$scratch/trace'"

form=$(form_window)
xdotool key --window "$form" space 2>/dev/null
xdotool key --window "$form" Escape 2>/dev/null
pointer_walk
xdotool mousemove 420 310 click 1
sleep 0.5
check "keys, pointer moves and a click do not end it" kill -0 "$saver"
check "no input handler ran" bash -c "! grep -q '^event \(Form1\|foto\).* \(Key\|Mouse\|Click\)' '$scratch/trace'"

xdotool windowsize "$host" 360 240
check "after the host shrinks its window, the screen size read follows" \
  wait_for_lines "$scratch/trace" 1 "^metrics $((360 * ${tpp%.*})) $((240 * ${tpp%.*})) "
check "and the saver window fills it again ($(form_size))" test "$(form_size)" = 360x240
# Grown past its first size, the window gets stars in the new band too.
xdotool windowsize "$host" 720 450
check "after the host grows its window, the screen size read follows" \
  wait_for_lines "$scratch/trace" 1 "^metrics $((720 * ${tpp%.*})) $((450 * ${tpp%.*})) "
# Stars plotted since then right of or below the first 480 x 300 pixels.
in_band() {
  awk -v m="^metrics $((720 * ${tpp%.*})) " '$0 ~ m {grown = 1} grown && /^pixel / && ($2 > 480 || $3 > 300) {n++}
    END {exit !(n >= 20)}' "$scratch/trace"
}
for _ in $(seq 100); do in_band && break; sleep 0.1; done
check "stars are plotted in the band the window grew by" in_band
xdotool windowsize "$host" 480 300

start=$(date +%s%N)
kill -TERM "$saver"
wait_end "$saver"
status=$?
took=$((($(date +%s%N) - start) / 1000000))
echo "measured: SIGTERM to the end of the process in $took ms"
check "SIGTERM ends it with status 0" test "$status" = 0
check "through the program's own end, after a QueryUnload" \
  test "$(tail -n 2 "$scratch/trace" | tr '\n' ' ')" = "event Form1 QueryUnload end "

# ---- Sprites wrap within the host's window ----
# Unpaced, thousands of frames: the heads cross the window and wrap many times.
check "an unpaced hosted run of 4000 frames ends by itself with status 0" \
  test "$(status_of env XSCREENSAVER_WINDOW="$host" GRIBOLIN_FPS=0 GRIBOLIN_FRAMES=4000 GRIBOLIN_TRACE="$scratch/wraps" \
          timeout 120 "$program")" = 0
# A landing is the move right after an edge test's screen size and yield.
# It puts the head at an edge of the host's window: left or top at 0, or
# right or bottom at the window's width or height.  Each holder keeps its
# pictures' size (pixels, from the pictures themselves).
awk -v tpp="${tpp%.*}" -v w="$((480 * ${tpp%.*}))" -v h="$((300 * ${tpp%.*}))" '
  BEGIN {split("65 67 70 77 73 66", pw, " "); split("121 103 124 105 100 118", ph, " ")}
  /^event / {next}
  /^move foto/ && p1 == "yield" && p2 ~ /^metrics / {
    n = substr($2, 5) + 1
    landings++
    if (!($3 == 0 || $3 == w - pw[n] * tpp || $4 == 0 || $4 == h - ph[n] * tpp)) {
      astray++
      if (astray == 1) print "not at an edge: " $0 > "/dev/stderr"
    }
  }
  {p2 = p1; p1 = $0}
  END {printf "%d %d\n", landings, astray}' "$scratch/wraps" >"$scratch/wrapped"
read -r landings astray <"$scratch/wrapped"
check "heads wrapped ($landings times), each to an edge of the host's window (${astray:-0} elsewhere)" \
  test "${landings:-0}" -gt 0 -a "${astray:-0}" = 0
check "and it never touched the cursor or the system's saver" \
  bash -c "! grep -q '^\(cursor\|saver\|topmost\)' '$scratch/wraps'"

# ---- --window-id, and SIGINT ----
GRIBOLIN_TRACE="$scratch/byid" "$program" --window-id "$host" >/dev/null 2>&1 &
saver=$!
pids="$pids $saver"
check "--window-id runs it in that window" wait_for_lines "$scratch/byid" 100 '^pixel '
kill -INT "$saver"
wait_end "$saver"
check "SIGINT ends it with status 0" test $? = 0
check "also through QueryUnload" test "$(tail -n 2 "$scratch/byid" | tr '\n' ' ')" = "event Form1 QueryUnload end "

# ---- The xsecurelock module, installed, as xsecurelock starts it ----
if cmake --install "$build" --prefix "$scratch/usr" >/dev/null; then
  XSCREENSAVER_WINDOW=$host GRIBOLIN_TRACE="$scratch/module" "$scratch/usr/libexec/xsecurelock/saver_gribolin" \
    >/dev/null 2>&1 &
  saver=$!
  pids="$pids $saver"
  check "saver_gribolin runs gribolin in XSCREENSAVER_WINDOW" wait_for_lines "$scratch/module" 100 '^pixel '
  check "the module's gribolin is hosted" test "$(head -n 1 "$scratch/module")" = "host $((host))"
  kill -TERM "$saver"
  wait_end "$saver"
  check "and xsecurelock's SIGTERM ends it with status 0" test $? = 0
else
  check "cmake --install into a scratch folder" false
fi

# ---- A host's window that goes away: the saver ends at once, cleanly ----
# Each case in a host window of its own, which it then loses: destroyed by
# another client, destroyed with its process, or the saver's own window in
# it destroyed.
while IFS='|' read -r what how; do
  rm -f "$scratch/gone.id" "$scratch/gone"
  "$host_program" 400 250 200 150 "$backdrop" >"$scratch/gone.id" &
  gone_host=$!
  pids="$pids $gone_host"
  for _ in $(seq 50); do [ -s "$scratch/gone.id" ] && break; sleep 0.1; done
  gone=$(cat "$scratch/gone.id")
  GRIBOLIN_TRACE="$scratch/gone" "$program" --window-id "$gone" >"$scratch/gone.out" 2>"$scratch/gone.err" &
  saver=$!
  pids="$pids $saver"
  wait_for_lines "$scratch/gone" 100 '^pixel '
  saver_window=$(xwininfo -children -id "$gone" | awk '/"Form1"/{print $1}')
  eval "$how"
  wait_end "$saver"
  status=$?
  check "$what: the saver ends with status 0 ($status)" test "$status" = 0
  check "$what: through QueryUnload and the program's own end" \
    test "$(tail -n 2 "$scratch/gone" | tr '\n' ' ')" = "event Form1 QueryUnload end "
  check "$what: and says nothing ($(head -c 200 "$scratch/gone.err"))" test ! -s "$scratch/gone.err"
  kill "$gone_host" 2>/dev/null
  wait "$gone_host" 2>/dev/null
done <<'EOF'
the host's window destroyed|xdotool windowclose "$gone"
the host's process killed|kill -KILL "$gone_host"
the saver's own window destroyed|xdotool windowclose "$saver_window"
EOF
finish

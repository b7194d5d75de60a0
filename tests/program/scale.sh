#!/usr/bin/env bash
# The real program on a 1920 x 1080 X server (Xvfb) whose desktop is scaled,
# as HiDPI desktops set it: the X resource Xft.dpi, QT_SCALE_FACTOR or
# QT_SCREEN_SCALE_FACTORS.  For each setting: the window covers the screen,
# the scene fills it (stars in every quarter), nothing is left behind by what
# moved (every lit pixel of a screenshot is a head, the phrase or a star the
# trace says is there), pictures are not smoothed and text not anti-aliased,
# a key ends it, and the trace equals the one of a 1:1 screen of the same
# size in logical pixels.
# Hosted, in a host's window of 800 x 600 device pixels, the screen is that
# window in logical pixels, and follows it when it is resized.
#   scale.sh PROGRAM LIT_CHECK ASSETS_FOLDER TEST_HOST
program=$1
lit_check=$2
assets=$3
host_program=$4
source "$(dirname "$0")/lib.sh"
export XDG_RUNTIME_DIR=$scratch

xvfb=""
saver=""
host_pid=""
trap 'kill $saver $host_pid $xvfb 2>/dev/null; rm -rf "$scratch"' EXIT

# start_server WIDTHxHEIGHT: an X server of its own, kept (-noreset) with its
# resources when the last client goes.
start_server() {
  rm -f "$scratch/display"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$scratch/display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$scratch/display")"
}

stop_server() {
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  xvfb=""
}

# lit_checks NAME RATIO: $scratch/shot.png, of the saver window alone, read
# against $scratch/trace.
lit_checks() {
  local name=$1 ratio=$2
  "$lit_check" "$scratch/shot.png" "$scratch/trace" "$assets" "$ratio" >"$scratch/lit"
  check "$name: the screenshot is read against the trace" test $? = 0
  read -r -a unexplained < <(grep '^unexplained' "$scratch/lit")
  check "$name: nothing lit that the trace has not drawn there (${unexplained[*]:1})" \
    test "${unexplained[1]:-x}" = 0
  read -r _ heads seen < <(grep '^heads' "$scratch/lit")
  check "$name: the heads show where they are ($heads of the $seen mostly on the screen)" \
    test "${heads:-0}" = "${seen:-x}" -a "${seen:-0}" -ge 3
  read -r _ smoothed < <(grep '^smoothed' "$scratch/lit")
  check "$name: pictures in their own colours, not smoothed ($smoothed pixels)" test "${smoothed%% *}" = 0
  read -r _ shades < <(grep '^phrase' "$scratch/lit")
  check "$name: the phrase in one colour, not anti-aliased ($shades)" test "${shades:-x}" = 1
  if [ "${ratio%.*}" = "$ratio" ]; then
    read -r _ finer < <(grep '^finer' "$scratch/lit")
    check "$name: the phrase at the display's resolution ($finer glyph pixels finer than a logical one)" \
      test "${finer:-0}" -gt 0
  fi
  read -r _ q1 q2 q3 q4 < <(grep '^stars' "$scratch/lit")
  check "$name: stars in every quarter of the screen ($q1 $q2 $q3 $q4)" \
    test "${q1:-0}" -gt 0 -a "${q2:-0}" -gt 0 -a "${q3:-0}" -gt 0 -a "${q4:-0}" -gt 0
}

# The first frames, unpaced: the same on every run with the same seed.
first_frames() {  # first_frames TRACE ENV...
  local out=$1
  shift
  env "$@" GRIBOLIN_FPS=0 GRIBOLIN_FRAMES=300 GRIBOLIN_SEED=7 GRIBOLIN_TRACE="$out" timeout 60 "$program" /s \
    >/dev/null 2>&1
}

# The part both traces have before either's first timer event.
same_start() {
  local a b n
  a=$(until_first_tick "$1")
  b=$(until_first_tick "$2")
  n=$(printf '%s\n' "$a" | wc -l)
  [ "$n" -gt 1000 ] && [ "$n" = "$(printf '%s\n' "$b" | wc -l)" ] && [ "$a" = "$b" ] && return 0
  diff <(printf '%s\n' "$a") <(printf '%s\n' "$b") | head -n 6
  return 1
}

# name | Xft.dpi (none: left as the server has it) | environment | ratio | size in logical pixels
while IFS='|' read -r name dpi environment ratio logical; do
  start_server 1920x1080
  [ -n "$dpi" ] && echo "Xft.dpi: $dpi" | xrdb -merge
  # shellcheck disable=SC2086
  env $environment GRIBOLIN_SEED=3 GRIBOLIN_TRACE="$scratch/trace" "$program" /s >"$scratch/out" 2>&1 &
  saver=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Form1$' | head -n 1)
  check "$name: the saver window appears" test -n "$window"
  geometry=$(xwininfo -id "$window" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
  check "$name: it covers the whole screen ($geometry)" test "$geometry" = "1920x1080"
  # By then the heads have crossed a good part of the screen.
  sleep 4
  import -window root "$scratch/shot.png"
  # The saver may end between the press and the release, and take its
  # window with it: xdotool then fails before it lets go of the key, which
  # would stay down for the next run.
  xdotool key --window "$window" space 2>/dev/null
  for _ in $(seq 50); do kill -0 "$saver" 2>/dev/null || break; sleep 0.1; done
  xdotool keyup space
  check "$name: a key ends it within 5 seconds" bash -c "! kill -0 $saver 2>/dev/null"
  wait "$saver"
  check "$name: with status 0" test $? = 0
  saver=""
  check "$name: through a key handler" grep -q '^event .* KeyDown' "$scratch/trace"
  check "$name: the screen is $logical logical pixels at 15 twips a pixel" \
    grep -q "^metrics $((${logical%x*} * 15)) $((${logical#*x} * 15)) 15 15\$" "$scratch/trace"
  lit_checks "$name" "$ratio"
  # shellcheck disable=SC2086
  first_frames "$scratch/scaled" $environment
  stop_server

  start_server "$logical"
  first_frames "$scratch/plain"
  stop_server
  check "$name: the first frames' trace equals that of a $logical screen at a scale of 1" \
    same_start "$scratch/scaled" "$scratch/plain"
done <<'EOF'
Xft.dpi 192|192||2|960x540
Xft.dpi 144|144||1.5|1280x720
Xft.dpi 120|120||1.25|1536x864
QT_SCALE_FACTOR 2||QT_SCALE_FACTOR=2|2|960x540
QT_SCALE_FACTOR 1.5||QT_SCALE_FACTOR=1.5|1.5|1280x720
QT_SCREEN_SCALE_FACTORS 1.25||QT_SCREEN_SCALE_FACTORS=1.25|1.25|1536x864
Qt painting, QT_SCALE_FACTOR 2||QT_SCALE_FACTOR=2 GRIBOLIN_PLAIN_DRAWING=1|2|960x540
Qt painting, QT_SCALE_FACTOR 1.5||QT_SCALE_FACTOR=1.5 GRIBOLIN_PLAIN_DRAWING=1|1.5|1280x720
EOF

# Hosted at a ratio of 2, in a host's window of 800 x 600 at 100, 100.
name="hosted, Xft.dpi 192"
start_server 1920x1080
echo "Xft.dpi: 192" | xrdb -merge
"$host_program" 800 600 100 100 "#3a5f8a" >"$scratch/host.id" &
host_pid=$!
for _ in $(seq 50); do [ -s "$scratch/host.id" ] && break; sleep 0.1; done
host=$(cat "$scratch/host.id")
XSCREENSAVER_WINDOW=$host GRIBOLIN_SEED=3 GRIBOLIN_TRACE="$scratch/trace" "$program" --root >"$scratch/out" 2>&1 &
saver=$!
form_size() { xwininfo -children -id "$host" | awk '/"Form1"/{print $(NF-1)}' | sed 's/+.*//'; }
for _ in $(seq 100); do [ "$(form_size)" = 800x600 ] && break; sleep 0.1; done
check "$name: the saver window fills the host's ($(form_size))" test "$(form_size)" = 800x600
sleep 3
import -window root "$scratch/root.png"
convert "$scratch/root.png" -crop 800x600+100+100 +repage "$scratch/shot.png"
outside=$(convert "$scratch/root.png" -fill "#3a5f8a" -draw 'rectangle 100,100 899,699' -format %k info:)
check "$name: outside the host's window the screen is untouched ($outside colour)" test "$outside" = 1
xdotool windowsize "$host" 1000 700
for _ in $(seq 100); do [ "$(form_size)" = 1000x700 ] && break; sleep 0.1; done
check "$name: the saver window follows the host's new size ($(form_size))" test "$(form_size)" = 1000x700
sleep 0.5
kill -TERM "$saver"
wait "$saver"
check "$name: SIGTERM ends it with status 0" test $? = 0
saver=""
# The screen is the host's window in logical pixels: 400 x 300, then 500 x 350.
sizes=$(awk '/^metrics /{print $2 "x" $3 "@" $4}' "$scratch/trace" | uniq | tr '\n' ' ')
check "$name: the screen read is the host's in logical pixels ($sizes)" test "$sizes" = "6000x4500@15 7500x5250@15 "
lit_checks "$name" 2
kill "$host_pid" 2>/dev/null
host_pid=""
stop_server
finish

#!/usr/bin/env bash
# The real Linux program on real Wayland compositors: headless sway (keys
# through wtype, the pointer through our virtual-pointer client, screenshots
# through grim, idle inhibit as sway reports it), and headless weston for
# what needs no input.
#   wayland.sh PROGRAM POINTER_CLIENT SURFACE_CHECK
program=$1
pointer=$2
surface_check=$3
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/wayland-lib.sh"
for tool in sway swaymsg grim wtype convert; do
  command -v $tool >/dev/null || { echo "SKIPPED: $tool is not installed (see scripts/linux-packages.txt)"; exit 77; }
done
# grim and the compositor share pixels through POSIX shared memory, which
# needs a /dev/shm its user can write: a chroot that binds /dev without its
# submounts has none.
if ! "${compositor_user[@]}" sh -c 'f=/dev/shm/gribolin-probe.$$; : >"$f" && rm -f "$f"' 2>/dev/null; then
  echo "SKIPPED: /dev/shm cannot be written by the compositor's user, so no screenshot can be taken"
  exit 77
fi
saver=""
trap 'kill $saver 2>/dev/null; stop_compositor; rm -rf "$scratch"' EXIT
export QT_QPA_PLATFORM=wayland

# start_saver NAME: the saver in run mode, traced to $scratch/NAME.trace;
# returns once sway shows its window.
start_saver() {
  env GRIBOLIN_TRACE="$scratch/$1.trace" ${SAVER_ENV:-} "$program" /s >"$scratch/$1.out" 2>&1 &
  saver=$!
  for _ in $(seq 100); do
    swaymsg -t get_tree 2>/dev/null | grep -q '"app_id": "gribolin"' && return 0
    sleep 0.1
  done
  return 1
}
# ends_with_status_0 NAME: the saver ends within 5 s, with status 0, through
# EndSaver (cursor shown, the setting put back, the end).
ends_with_status_0() {
  for _ in $(seq 50); do kill -0 "$saver" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$saver" 2>/dev/null && return 1
  wait "$saver"
  local status=$?
  saver=""
  [ "$status" = 0 ] && test "$(tail -n 3 "$scratch/$1.trace" | tr '\n' ' ')" = 'cursor 1 saver 1 end '
}
# view_field NAME: a field of the saver's view in sway's tree.
view_field() {
  swaymsg -t get_tree | python3 -c "
import json, sys
def views(n):
    if n.get('app_id') == 'gribolin': yield n
    for c in n.get('nodes', []) + n.get('floating_nodes', []): yield from views(c)
v = next(views(json.load(sys.stdin)), {})
print(json.dumps(v.get('$1')))"
}
# changes_in_each_quarter A B: the two screenshots differ in each quarter of
# the output (stars come and go everywhere), so no part shows an old frame.
changes_in_each_quarter() {
  local q n
  for q in 960x540+0+0 960x540+960+0 960x540+0+540 960x540+960+540; do
    convert "$1" -crop "$q" +repage "$scratch/quarter-a.png"
    convert "$2" -crop "$q" +repage "$scratch/quarter-b.png"
    n=$(compare -metric AE "$scratch/quarter-a.png" "$scratch/quarter-b.png" null: 2>&1)
    [ "${n%% *}" -gt 8 ] || return 1
  done
}
# surface_exact SCALE: the drawing surface alone, with a scene whose every
# pixel is known (wayland_surface_check.cpp): on the screen only its green
# picture, 40 x 30 logical pixels where it ended, and the blue one, 20 x 20,
# whole above it; nothing of the red one it replaced, of the places it left,
# or of the pixel drawn and drawn again in black.
surface_exact() {
  local scale=$1 answer x y bx by green blue lit box
  coproc CHECK { "$surface_check" "$scale"; }
  read -r -t 20 answer x y bx by <&"${CHECK[0]}"
  [ "$answer" = shown ] || return 1
  grim "$scratch/exact.png"
  echo done >&"${CHECK[1]}"
  wait "$CHECK_PID"
  count_of() {
    convert "$scratch/exact.png" -fill black +opaque "$1" -fill white -opaque "$1" \
      -format '%[fx:int(mean*w*h+0.5)]' info:
  }
  green=$(count_of '#00ff00')
  blue=$(count_of '#0000ff')
  lit=$(convert "$scratch/exact.png" -fill white +opaque black -fill black -opaque black \
    -format '%[fx:int(mean*w*h+0.5)]' info:)
  box=$(convert "$scratch/exact.png" -fill black +opaque '#00ff00' -format '%@' info:)
  # Where logical rectangles fall on the output: buffer pixel X shows
  # logical pixel X * logical width / 1920, rounded down.  Prints the green
  # picture's place, then the pixels of the green, the blue and their overlap.
  local expected green_area blue_area overlap
  read -r expected green_area blue_area overlap < <(awk -v s="$scale" -v x="$x" -v y="$y" -v bx="$bx" -v by="$by" '
    function first(l, n, w) { return int((l * n + w - 1) / w) }
    function area(l, t, r, b) { return (r > l && b > t) ? (first(r, 1920, w) - first(l, 1920, w)) * (first(b, 1080, h) - first(t, 1080, h)) : 0 }
    function max(a, b) { return a > b ? a : b }
    function min(a, b) { return a < b ? a : b }
    BEGIN { w = int(1920 / s + 0.5); h = int(1080 / s + 0.5)
            x0 = first(x, 1920, w); y0 = first(y, 1080, h)
            printf "%dx%d+%d+%d %d %d %d\n", first(x + 40, 1920, w) - x0, first(y + 30, 1080, h) - y0, x0, y0,
              area(x, y, x + 40, y + 30), area(bx, by, bx + 20, by + 20),
              area(max(x, bx), max(y, by), min(x + 40, bx + 20), min(y + 30, by + 20)) }')
  echo "green $green, blue $blue, lit $lit, green at $box, expected green $((green_area - overlap)) at $expected," \
    "blue $blue_area (scale $scale)"
  [ "$green" = $((green_area - overlap)) ] && [ "$blue" = "$blue_area" ] && [ "$lit" = $((green + blue)) ] &&
    [ "$box" = "$expected" ]
}
non_black_in_each_quarter() {
  local shot=$1 q
  for q in 960x540+0+0 960x540+960+0 960x540+0+540 960x540+960+540; do
    n=$(convert "$shot" -crop "$q" +repage -fill white +opaque black -fill black -opaque black -format '%[fx:int(mean*w*h)]' info:)
    [ "$n" -gt 20 ] || return 1
  done
}

# --- sway at scale 1: the scene, idle inhibit, and a key -------------------
start_sway 1 || exit 1
check "the drawing surface shows exactly its scene: moved and changed pictures leave nothing behind" \
  surface_exact 1
check "sway shows the saver window" start_saver key
check "full screen, 1920 x 1080" test "$(view_field rect | tr -d ' ')" = '{"x":0,"y":0,"width":1920,"height":1080}'
check "idle is inhibited while it runs" test "$(view_field inhibit_idle)" = true
sleep 1
grim "$scratch/one.png"
sleep 0.5
grim "$scratch/two.png"
colours=$(convert "$scratch/two.png" -format %k info:)
black=$(convert "$scratch/two.png" -fill white +opaque black -fill black -opaque black -format '%[fx:100*(1-mean)]' info:)
check "the scene is drawn (more than 50 colours, $colours seen)" test "$colours" -gt 50
check "the background is black (${black}% black)" awk -v b="$black" 'BEGIN{exit !(b > 80)}'
check "the scene fills the output: stars in each quarter" non_black_in_each_quarter "$scratch/two.png"
changed=$(compare -metric AE "$scratch/one.png" "$scratch/two.png" null: 2>&1)
check "it animates ($changed pixels changed in half a second)" test "${changed%% *}" -gt 100
check "it animates in each quarter of the output" changes_in_each_quarter "$scratch/one.png" "$scratch/two.png"
check "the saver still runs with nothing touched" kill -0 "$saver"
# The headless seat has a keyboard only while wtype's virtual one lives:
# keys typed before the saver has taken the new keyboard from the seat are
# lost, as for any client (the more so on a loaded machine).  A user's
# keyboard is there before the saver starts; here the keys are typed again
# until one arrives.
for attempt in 1 2 3; do
  wtype ab
  sleep 0.5
  kill -0 "$saver" 2>/dev/null || break
done
check "a key ends it with status 0" ends_with_status_0 key
check "through a key handler" grep -q '^event Form1 KeyDown' "$scratch/key.trace"
# The inhibitor as the program asks for it and gives it back at the end.
env WAYLAND_DEBUG=1 GRIBOLIN_FRAMES=60 "$program" /s >"$scratch/frames.out" 2>&1
check "ended by its frame count, with status 0" test $? = 0
inhibitor=$(sed -n 's/.*zwp_idle_inhibit_manager_v1@[0-9]*\.create_inhibitor(new id zwp_idle_inhibitor_v1@\([0-9]*\),.*/\1/p' \
  "$scratch/frames.out")
check "the inhibitor is asked for" test -n "$inhibitor"
check "and given back at the end" grep -q "zwp_idle_inhibitor_v1@$inhibitor\.destroy" "$scratch/frames.out"

# --- sway: the pointer -----------------------------------------------------
# pointer_client: our virtual pointer, fed commands on fd 5, answers on fd 6.
start_pointer() {
  coproc POINTER { "$pointer"; }
  exec 5>&"${POINTER[1]}" 6<&"${POINTER[0]}"
  # Only our copies stay open, so closing them ends the client.
  eval "exec ${POINTER[1]}>&- ${POINTER[0]}<&-"
  local answer=""
  read -r -t 5 answer <&6
  [ "$answer" = ok ]
}
point() {
  local answer=""
  echo "$*" >&5
  read -r -t 5 answer <&6
  [ "$answer" = ok ]
}
stop_pointer() {
  exec 5>&- 6<&-
  wait "$POINTER_PID" 2>/dev/null
}

check "sway shows the saver window again" start_saver click
check "the virtual pointer is made" start_pointer
point move 300 200
sleep 1
point press
point release
check "a click ends it with status 0" ends_with_status_0 click
check "through a button handler" grep -q '^event \(Form1\|foto[0-5]\) MouseDown' "$scratch/click.trace"
stop_pointer

SAVER_ENV=WAYLAND_DEBUG=1 check "sway shows the saver window for the pointer rule" start_saver move
start_pointer
# The first report of the pointer only records where it rests.
point move 200 100
sleep 3
check "a pointer at rest for 3 s leaves it running" kill -0 "$saver"
# A head drifting under the pointer keeps that move to itself (as on X11):
# then the next move is the one that counts.
for attempt in 1 2 3; do
  point move 4 0
  sleep 0.5
  kill -0 "$saver" 2>/dev/null || break
done
check "a 4-pixel move ends it with status 0" ends_with_status_0 move
check "through the window's pointer-move handler" \
  test "$(grep '^event' "$scratch/move.trace" | grep -v Timer1 | tail -n 1 | cut -d' ' -f2,3)" = "Form1 MouseMove"
check "over the window the pointer shows no cursor" \
  grep -q 'wl_pointer@[0-9]*\.set_cursor([0-9]*, nil, 0, 0)' "$scratch/move.out"
stop_pointer
stop_compositor

# --- sway at scale 2: no second scaling ------------------------------------
start_sway 2 || exit 1
check "at scale 2 the drawing surface shows exactly its scene, each pixel a 2 x 2 block" surface_exact 2
check "at scale 2 sway shows the saver window" start_saver scale2
sleep 1.5
grim "$scratch/scale2-before.png"
sleep 0.5
grim "$scratch/scale2.png"
kill "$saver"
wait "$saver" 2>/dev/null
saver=""
size=$(convert "$scratch/scale2.png" -format %wx%h info:)
check "at scale 2 the screenshot is the output's 1920 x 1080 ($size)" test "$size" = 1920x1080
check "at scale 2 the scene fills the output" non_black_in_each_quarter "$scratch/scale2.png"
check "at scale 2 it animates in each quarter of the output" \
  changes_in_each_quarter "$scratch/scale2-before.png" "$scratch/scale2.png"
# Each of the window's pixels is a 2 x 2 block on the output: taking every
# second pixel and doubling it gives the screenshot back, pixel for pixel.
convert "$scratch/scale2.png" -sample 50% -sample 200% "$scratch/blocks.png"
blocks=$(compare -metric AE "$scratch/scale2.png" "$scratch/blocks.png" null: 2>&1)
check "at scale 2 pictures and text are whole 2 x 2 blocks, not smoothed ($blocks pixels differ)" test "${blocks%% *}" = 0
stop_compositor

# --- sway at a fractional scale: the output's own pixels -------------------
# (sway's pixman renderer scales nearest-neighbour itself, so here these
# checks see the result, not who scaled: a smoothing compositor would fail
# a program that left the scaling to it.)
start_sway 1.5 || exit 1
check "at scale 1.5 the drawing surface shows exactly its scene in the output's own pixels, none blended" \
  surface_exact 1.5
check "at scale 1.5 sway shows the saver window" start_saver scale15
sleep 1.5
grim "$scratch/scale15.png"
kill "$saver"
wait "$saver" 2>/dev/null
saver=""
check "at scale 1.5 the scene fills the output" non_black_in_each_quarter "$scratch/scale15.png"
stop_compositor

# --- weston: our buffers, and no inhibitor where none is offered -----------
if command -v weston >/dev/null && start_weston 1; then
  env WAYLAND_DEBUG=1 GRIBOLIN_FRAMES=120 "$program" /s >"$scratch/weston.out" 2>&1
  check "on weston it runs its frames and ends with status 0" test $? = 0
  check "on weston it shows buffers of its own" grep -q 'wl_shm_pool@[0-9]*\.create_buffer' "$scratch/weston.out"
  if grep -q 'global(.*"zwp_idle_inhibit_manager_v1"' "$scratch/weston.out"; then
    check "on weston idle is inhibited" grep -q 'zwp_idle_inhibit_manager_v1@[0-9]*\.create_inhibitor' "$scratch/weston.out"
  else
    check "on a weston without idle inhibit none is asked for" \
      bash -c "! grep -q 'zwp_idle_inhibit' '$scratch/weston.out'"
  fi
  stop_compositor
else
  echo "note: weston is not installed or does not start; its cases are left out"
fi
finish

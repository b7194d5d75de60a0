#!/usr/bin/env bash
# gribolin-preview: the scene without a display, written to a PNG of the last
# frame and an animated GIF of every k-th frame.
#   preview.sh GRIBOLIN_PREVIEW
preview=$1
source "$(dirname "$0")/lib.sh"
export XDG_RUNTIME_DIR=$scratch
cd "$scratch" || exit 1

status_of() { "$@" >"$scratch/out" 2>"$scratch/err" </dev/null; echo $?; }
# Runs the recorder; $1 names the outputs, the rest are its options.
record() {
  local name=$1
  shift
  status_of env -u DISPLAY -u WAYLAND_DISPLAY "$preview" --png "$name.png" --gif "$name.gif" "$@"
}

check "30 frames, every 3rd kept, at 320x200: status 0" \
  test "$(record a --frames 30 --every 3 --size 320x200 --seed 5)" = 0
check "the PNG is a valid 320 x 200 picture ($(identify -format '%m %w %h' a.png 2>&1))" \
  test "$(identify -format '%m %w %h' a.png 2>/dev/null)" = "PNG 320 200"
frames=$(identify -format '%m %W %H\n' a.gif 2>/dev/null | grep -c '^GIF 320 200$')
check "the GIF has 30 / 3 = 10 frames of 320 x 200 ($frames)" test "$frames" = 10
delays=$(identify -format '%T\n' a.gif 2>/dev/null | sort -u | tr '\n' ' ')
check "each shown for 3 frames of 60 a second, 5 hundredths ($delays)" test "$delays" = "5 "
check "it repeats for ever" bash -c "identify -verbose 'a.gif[0]' 2>/dev/null | grep -q 'Iterations: 0'"
# The GIF keeps only what changed; put together, its last frame must be
# the last frame, up to the GIF's fewer colours.
convert a.gif -coalesce "$scratch/frame%02d.png"
error=$(compare -metric RMSE a.png "$scratch/frame09.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/')
check "the GIF's last frame, put together, is the PNG (RMSE $error)" awk -v e="$error" 'BEGIN{exit !(e < 0.03)}'
colours=$(identify -format %k a.png)
check "and it is the scene: heads and stars on black ($colours colours)" test "$colours" -gt 50

check "31 frames, every 3rd: status 0" test "$(record b --frames 31 --every 3 --size 320x200 --seed 5)" = 0
check "10 frames kept, the 31st is only in the PNG" test "$(identify a.gif b.gif 2>/dev/null | grep -c '^b.gif')" = 10
check "one seed gives the same GIF twice" \
  bash -c "test \"\$(cd '$scratch' && '$preview' --png c.png --gif c.gif --frames 30 --size 320x200 --seed 5 >/dev/null 2>&1; echo \$?)\" = 0 && cmp -s a.gif c.gif"
record d --frames 30 --size 320x200 --seed 6 >/dev/null
check "another seed, another scene" bash -c "! cmp -s a.gif d.gif"
record e --warm-up 30 --frames 30 --size 320x200 --seed 5 >/dev/null
record f --frames 60 --size 320x200 --seed 5 >/dev/null
check "30 frames of warm-up and 30 recorded end on the 60th frame" cmp -s e.png f.png
check "and the GIF still has the 10 recorded frames" test "$(identify e.gif 2>/dev/null | wc -l)" = 10

for args in '--size 10x10' '--size 640' '--frames 0' '--warm-up -1' '--frames 2 --every 3' '--every 0' '--seed x' '--bogus 1' '--fps'; do
  eval "set -- $args"
  check "$args is refused with status 2" test "$(record bad "$@")" = 2
  check "$args: the message says so" grep -q '^gribolin-preview: ' "$scratch/err"
done
check "an unwritable GIF: status 1 and a message" \
  bash -c "test \"\$('$preview' --gif '$scratch/no/such/x.gif' --png '$scratch/x.png' --frames 3 2>'$scratch/err' >/dev/null; echo \$?)\" = 1 && grep -q 'no/such/x.gif' '$scratch/err'"
finish

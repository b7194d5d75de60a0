#!/usr/bin/env bash
# gribolin.scr /s with GRIBOLIN_FRAMES ends by itself through the same path
# as EndSaver: the cursor shown, the screen-saver setting put back as it
# was found.  And Wine's mouse move at the window's appearance, the pointer
# at rest, does not end it.
source "$(dirname "$0")/lib.sh" "$@"
saved_timeout=$(x_saver_timeout)
trap 'xset s "$saved_timeout"; rm -rf "$scratch"' EXIT

run_saver() {  # run_saver TRACE FRAMES, then prints the exit status
  GRIBOLIN_TRACE=$1 GRIBOLIN_FRAMES=$2 GRIBOLIN_FPS=0 GRIBOLIN_SEED=42 GRIBOLIN_STATS=1 \
    timeout 60 "$here/wine-run.sh" "$prefix" "$scr" /s >"$scratch/out" 2>"$scratch/err" </dev/null
  echo $?
}

# Wine sends one WM_MOUSEMOVE right after a window appears, with no real
# movement.  With the pointer resting on the window's own surface, away from
# the sprites, it reaches Form1's pointer rule: (2, 2) pixels are (30, 30) twips.
xdotool mousemove 2 2
xset s 600
check "/s with GRIBOLIN_FRAMES=200 ends by itself with status 0" test "$(run_saver "$scratch/a" 200)" = 0
check "it ends showing the cursor and switching the screen saver back on" \
  test "$(trace_end "$scratch/a")" = "cursor 1 saver 1 end "
check "the screen saver is on again (X timeout $(x_saver_timeout))" test "$(x_saver_timeout)" != 0
check "Wine's move at the window's appearance reached Form1" grep -qx 'event Form1 MouseMove 30 30' "$scratch/a"
check "the saver survived it: all 200 frames ran" grep -q '^gribolin: frames=200 ' "$scratch/err"
check "no input event ended it: the only events are Load, that move and ticks" \
  test -z "$(grep '^event ' "$scratch/a" | grep -v -e '^event Form1 Load$' -e '^event Form1 MouseMove 30 30$' -e '^event Timer1 Timer$')"
check "the saver was switched off and the cursor hidden before the window was loaded and shown" \
  test "$(head -n 4 "$scratch/a" | tr '\n' ' ')" = "saver 0 load Form1 event Form1 Load cursor 0 "
check "the window was topmost before it was shown" \
  awk '/^topmost$/ && !t {t = NR} /^show Form1$/ && !s {s = NR} END {exit !(t && s && t < s)}' "$scratch/a"

# A user who had screen saving off keeps it off.
xset s off
check "with screen saving off, /s ends by itself with status 0" test "$(run_saver "$scratch/b" 20)" = 0
check "it puts the setting back as it found it, off" test "$(trace_end "$scratch/b")" = "cursor 1 saver 0 end "
check "the screen saver is still off" test "$(x_saver_timeout)" = 0
finish

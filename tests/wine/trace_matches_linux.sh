#!/usr/bin/env bash
# One seed, one screen: gribolin.scr under Wine makes the same calls as the
# Linux program, line for line, up to the first timer tick (ticks come from
# the clock).  Skipped (status 77) when no Linux program is given.
source "$(dirname "$0")/lib.sh" "$@"
if [ -z "$linux_program" ] || [ ! -x "$linux_program" ]; then
  echo "skipped: no Linux program to compare with (configure with -DGRIBOLIN_LINUX_PROGRAM=...)"
  exit 77
fi
export GRIBOLIN_SEED=42 GRIBOLIN_FRAMES=30 GRIBOLIN_FPS=0

# The Linux program on Qt's offscreen platform, with the session's screen:
# 1024 x 768 pixels at 96 DPI, 15 twips a pixel.
cat >"$scratch/screen.json" <<'JSON'
{"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]}
JSON
QT_QPA_PLATFORM="offscreen:configfile=$scratch/screen.json" XDG_RUNTIME_DIR=$scratch GRIBOLIN_TRACE=$scratch/linux \
  timeout 60 "$linux_program" /s >"$scratch/linux.out" 2>&1 </dev/null
check "the Linux program ran its 30 frames (status $?)" test "$(trace_end "$scratch/linux")" = "cursor 1 saver 1 end "

xdotool mousemove 2 2
GRIBOLIN_TRACE=$scratch/windows timeout 60 "$here/wine-run.sh" "$prefix" "$scr" /s >"$scratch/windows.out" 2>&1 </dev/null
check "gribolin.scr ran its 30 frames (status $?)" test "$(trace_end "$scratch/windows")" = "cursor 1 saver 1 end "

# Wine sends one mouse move when the window appears, which the offscreen
# platform never does; the pointer rule absorbs it (its first record), so it
# changes nothing else, and it is the one difference the comparison ignores.
compared() { until_first_tick "$1" | grep -v '^event Form1 MouseMove '; }
compared "$scratch/linux" >"$scratch/linux.head"
compared "$scratch/windows" >"$scratch/windows.head"
# The first tick comes after one second, at a different point of each run:
# the part before the earlier of the two is compared.
lines=$(wc -l <"$scratch/linux.head")
if [ "$(wc -l <"$scratch/windows.head")" -lt "$lines" ]; then lines=$(wc -l <"$scratch/windows.head"); fi
head -n "$lines" "$scratch/linux.head" >"$scratch/linux.part"
head -n "$lines" "$scratch/windows.head" >"$scratch/windows.part"
check "both measured the same screen" \
  test "$(grep -m1 '^metrics ' "$scratch/linux.part")" = "metrics 15360 11520 15 15" -a \
  "$(grep -m1 '^metrics ' "$scratch/windows.part")" = "metrics 15360 11520 15 15"
check "the traces agree line for line up to the first tick ($lines lines)" \
  cmp -s "$scratch/linux.part" "$scratch/windows.part"
if ! cmp -s "$scratch/linux.part" "$scratch/windows.part"; then
  diff "$scratch/linux.part" "$scratch/windows.part" | head -n 20
fi
check "and the part compared holds frames, not just the set-up ($(grep -c '^pixel ' "$scratch/windows.part") pixels)" \
  test "$(grep -c '^pixel ' "$scratch/windows.part")" -ge 100
finish

#!/usr/bin/env bash
# The real Linux program on Qt's offscreen platform: settings, dispatch, a
# run that ends by itself, and a deterministic trace.
program=$1
source "$(dirname "$0")/lib.sh"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$scratch

status_of() { "$@" >"$scratch/out" 2>"$scratch/err" </dev/null; echo $?; }

for setting in GRIBOLIN_FPS=fast GRIBOLIN_SEED=abc GRIBOLIN_FRAMES=0 GRIBOLIN_STATS=maybe; do
  name=${setting%%=*}
  check "$setting is refused with status 2" test "$(status_of env "$setting" "$program" /s)" = 2
  check "$setting: the message names it" grep -q "$name" "$scratch/err"
done
check "an unwritable trace file is refused with status 2" \
  test "$(status_of env GRIBOLIN_TRACE="$scratch/no/such/folder/t" "$program" /s)" = 2

# Each case is the program's arguments, quoted as a shell would pass them;
# "/s" "" is the text "/s " with its trailing blank.
for args in '"/p" "1234"' '"/c:1234"' '"/a" "1234"' '"/s" ""' '" /s"' '"/x"' '"s"'; do
  eval "set -- $args"
  check "$args ends at once, status 0, nothing traced" \
    test "$(status_of env GRIBOLIN_TRACE="$scratch/none" timeout 5 "$program" "$@")" = 0
  check "$args opened nothing" test ! -s "$scratch/none"
done

export GRIBOLIN_FPS=0 GRIBOLIN_SEED=42 GRIBOLIN_FRAMES=120
check "/s with GRIBOLIN_FRAMES ends by itself with status 0" \
  test "$(status_of env GRIBOLIN_TRACE="$scratch/a" GRIBOLIN_STATS=1 timeout 60 "$program" /s)" = 0
check "it ends showing the cursor and putting the setting back" \
  test "$(tail -n 3 "$scratch/a" | tr '\n' ' ')" = "cursor 1 saver 1 end "
check "the statistics line counts the frames" grep -q '^gribolin: frames=120 seconds=' "$scratch/err"
check "the trace starts with the saver switched off and the window loaded" \
  test "$(head -n 4 "$scratch/a" | tr '\n' ' ')" = "saver 0 load Form1 event Form1 Load cursor 0 "
check "the seed is the one asked for" grep -qx 'seed 42' "$scratch/a"

status_of env GRIBOLIN_TRACE="$scratch/b" timeout 60 "$program" >/dev/null
until_first_tick "$scratch/a" >"$scratch/a.head"
until_first_tick "$scratch/b" >"$scratch/b.head"
check "two traced runs with one seed agree up to the first tick" cmp -s "$scratch/a.head" "$scratch/b.head"
check "and that part holds frames, not just the set-up" test "$(grep -c '^pixel ' "$scratch/a.head")" -ge 100
finish

#!/usr/bin/env bash
# The real Linux program on Qt's offscreen platform: settings, dispatch, a
# run that ends by itself, and a deterministic trace.
program=$1
source "$(dirname "$0")/lib.sh"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$scratch

status_of() { "$@" >"$scratch/out" 2>"$scratch/err" </dev/null; echo $?; }

for setting in GRIBOLIN_FPS=fast GRIBOLIN_SEED=abc GRIBOLIN_FRAMES=0 GRIBOLIN_STATS=maybe GRIBOLIN_PLAIN_YIELD=off \
  GRIBOLIN_PLAIN_DRAWING=yes; do
  name=${setting%%=*}
  check "$setting is refused with status 2" test "$(status_of env "$setting" "$program" /s)" = 2
  check "$setting: the message names it" grep -q "$name" "$scratch/err"
done
check "an unwritable trace file is refused with status 2" \
  test "$(status_of env GRIBOLIN_TRACE="$scratch/no/such/folder/t" "$program" /s)" = 2

# A value quoted in a message: one short line, nothing raw from the value.
value=$(printf '\033[2J\377')$(printf 'x%.0s' $(seq 100000))
for setting in GRIBOLIN_FPS XSCREENSAVER_WINDOW; do
  check "$setting with a value of 100005 bytes with escapes and bad bytes: status 2" \
    test "$(status_of env "$setting=$value" "$program" /s)" = 2
  check "$setting: one line of at most 300 bytes" \
    test "$(wc -l <"$scratch/err") $(($(wc -c <"$scratch/err") <= 300))" = "1 1"
  check "$setting: the bytes are escaped" grep -qF "$setting=\"\\x1B[2J\\xFFxxx" "$scratch/err"
  check "$setting: the length is told" grep -qF '"... (100005 bytes)' "$scratch/err"
  check "$setting: nothing but printable text" test -z "$(LC_ALL=C tr -d '\n -~' <"$scratch/err")"
done
check "-window-id as written is named in the message about its window" \
  test "$(status_of "$program" -window-id 0x7ffff0)" = 2
check "and the message says -window-id" grep -qF "(from -window-id)" "$scratch/err"

# The trace goes to a regular file only, and must be written in full.
mkfifo "$scratch/fifo"
for target in "$scratch/fifo" /dev/full; do
  check "GRIBOLIN_TRACE=$target is refused at once with status 2" \
    test "$(status_of env GRIBOLIN_TRACE="$target" timeout 10 "$program" /s)" = 2
  check "GRIBOLIN_TRACE=$target: the message says why" grep -q "cannot be written: it is a .*, not a regular file" \
    "$scratch/err"
done
# A file that cannot grow past 8 KiB stands for a full disk: writes fail with
# EFBIG once the signal that would kill the program is ignored.
check "a trace cut short ends the run with status 3" \
  test "$(status_of bash -c "trap '' XFSZ; ulimit -f 8; GRIBOLIN_TRACE='$scratch/full' GRIBOLIN_FPS=0 \
          GRIBOLIN_FRAMES=5 timeout 60 '$program' /s")" = 3
check "and standard error says so" \
  grep -qF "GRIBOLIN_TRACE=\"$scratch/full\" was not written in full: File too large." "$scratch/err"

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

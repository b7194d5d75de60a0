#!/usr/bin/env bash
# The dispatch table of gribolin.scr, with the exact command lines Windows
# and its users pass: only "/s", "/S", "" run and "/c", "/C" configure;
# everything else (the preview and configure requests with a window number,
# a switch with something after it) opens no window and ends at once.  And
# the environment settings are checked before anything starts.
source "$(dirname "$0")/lib.sh" "$@"
program=$(windows_path "$scr")

# Starts the saver with exactly COMMAND-LINE, through the helper, as the
# screen-saver launcher does; prints the exit status.
launch() {
  "$here/wine-run.sh" "$prefix" "$helper" run "$1" >"$scratch/out" 2>"$scratch/err" </dev/null
  echo $?
}

export GRIBOLIN_FRAMES=1 GRIBOLIN_FPS=0
for text in "/p 1234" "/c:1234" "/a 1234" "/s " "/c " "/x" "s" "/s/s"; do
  rm -f "$scratch/t"
  check "\"$text\" ends at once with status 0" test "$(GRIBOLIN_TRACE=$scratch/t launch "\"$program\" $text")" = 0
  check "\"$text\" opened no window: nothing traced" test ! -s "$scratch/t"
done

# The same launcher and program: the texts that choose a mode do start it.
for text in "/s" "/S" ""; do
  rm -f "$scratch/t"
  check "\"$text\" runs the saver (status 0)" test "$(GRIBOLIN_TRACE=$scratch/t launch "\"$program\" $text")" = 0
  check "\"$text\" loaded the saver window and ended through EndSaver" \
    test "$(head -n 2 "$scratch/t" | tr '\n' ' ')$(trace_end "$scratch/t")" = "saver 0 load Form1 cursor 1 saver 1 end "
done
rm -f "$scratch/t"
check "a program name without quotes: \"/p 1234\" still opens nothing" \
  test "$(GRIBOLIN_TRACE=$scratch/t launch "$program /p 1234")$(wc -c <"$scratch/t")" = "00"

# A bad setting: a clear message naming it, status 2, nothing started.
for setting in GRIBOLIN_FPS=fast GRIBOLIN_SEED=abc GRIBOLIN_FRAMES=0 GRIBOLIN_STATS=maybe; do
  name=${setting%%=*}
  status=$(export "${setting?}" GRIBOLIN_TRACE="$scratch/bad" && launch "\"$program\" /s")
  check "$setting is refused with status 2" test "$status" = 2
  check "$setting: the message names it" grep -q "$name" "$scratch/err"
done
check "a trace file that cannot be written is refused with status 2" \
  test "$(GRIBOLIN_TRACE='Z:\no\such\folder\t' launch "\"$program\" /s")" = 2
finish

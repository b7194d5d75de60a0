#!/usr/bin/env bash
# gribolin.scr /s killed hard (kill -9: no handler runs, as with Task
# Manager's End task) leaves screen saving off, and its record of the setting
# it found in the registry; the next run puts that setting back first and
# ends with it.  A record that is not the saver's own is ignored.
source "$(dirname "$0")/lib.sh" "$@"
saved_timeout=$(x_saver_timeout)
key='HKCU\Software\gribolin'
reg() { "$here/wine-run.sh" "$prefix" reg "$@" </dev/null 2>/dev/null; }
clear_record() { reg delete "$key" /v SaverWasActive /f >/dev/null; }
# The record as "TYPE VALUE", or nothing.
record() { reg query "$key" /v SaverWasActive | tr -d '\r' | awk '$1 == "SaverWasActive" {print $2, $3}'; }
trap 'clear_record; xset s "$saved_timeout"; rm -rf "$scratch"' EXIT

run_saver() {  # run_saver TRACE: 20 frames, then prints the exit status
  GRIBOLIN_TRACE=$1 GRIBOLIN_FRAMES=20 GRIBOLIN_FPS=0 GRIBOLIN_SEED=42 \
    timeout 60 "$here/wine-run.sh" "$prefix" "$scr" /s >"$scratch/out" 2>&1 </dev/null
  echo $?
}
# Starts the saver without an end, waits for its window, kills it hard.
run_and_kill() {
  GRIBOLIN_FPS=0 "$here/wine-run.sh" "$prefix" "$scr" /s >"$scratch/out" 2>&1 </dev/null &
  local saver=$!
  timeout 30 xdotool search --sync --onlyvisible --name '^Form1$' >/dev/null
  kill -9 "$saver"
  ends_within "$saver" 10
  wait "$saver" 2>/dev/null
}

xdotool mousemove 2 2
clear_record
for original in on off; do
  if [ "$original" = on ]; then xset s 600; else xset s off; fi
  run_and_kill
  check "[$original] after kill -9 the saver's window is gone" \
    test -z "$(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null)"
  check "[$original] screen saving is left off (X timeout $(x_saver_timeout))" test "$(x_saver_timeout)" = 0
  expected_record="REG_DWORD 0x0"
  [ "$original" = on ] && expected_record="REG_DWORD 0x1"
  check "[$original] the record says what it found ($(record))" test "$(record)" = "$expected_record"
  check "[$original] the next run ends by itself" test "$(run_saver "$scratch/next")" = 0
  bit=0
  [ "$original" = on ] && bit=1
  check "[$original] it puts back the setting from before the kill" \
    test "$(trace_end "$scratch/next")" = "cursor 1 saver $bit end "
  if [ "$original" = on ]; then
    check "[$original] screen saving is on again" test "$(x_saver_timeout)" != 0
  else
    check "[$original] screen saving stays off" test "$(x_saver_timeout)" = 0
  fi
  check "[$original] and no record is left" test -z "$(record)"
done

# Records that are not the saver's own: another type, another number.  With
# screen saving off, none of them may switch it on.
xset s off
for bad in "REG_SZ 1" "REG_DWORD 7" "REG_BINARY 01000000"; do
  read -r type data <<<"$bad"
  reg add "$key" /v SaverWasActive /t "$type" /d "$data" /f >/dev/null
  check "[$bad] a run ends by itself" test "$(run_saver "$scratch/bad")" = 0
  check "[$bad] it is ignored: the setting found, off, is put back" \
    test "$(trace_end "$scratch/bad")" = "cursor 1 saver 0 end "
  check "[$bad] screen saving stays off" test "$(x_saver_timeout)" = 0
done
finish

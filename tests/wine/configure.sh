#!/usr/bin/env bash
# gribolin.scr /c under Wine: the settings dialog, driven with the keyboard
# as a user would (Enter, Tab, arrows, Alt+M, Alt+O), writes its one line to
# the prefix's c:\windows\gribolin.ini and ends; a read-only file is refused
# and kept.
source "$(dirname "$0")/lib.sh" "$@"
ini=$prefix/drive_c/windows/gribolin.ini

open_dialog() {  # open_dialog TRACE: the dialog runs in the background as $dialog
  GRIBOLIN_TRACE=$1 timeout 60 "$here/wine-run.sh" "$prefix" "$scr" /c >"$scratch/out" 2>"$scratch/err" </dev/null &
  dialog=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Form2$' | head -n 1)
}

# Waits for the dialog to end and sets $status to its exit status.  (Not in
# a subshell: only this shell can wait for its child.)
wait_for_dialog() {
  if ends_within "$dialog" 10; then
    wait "$dialog"
    status=$?
  else
    status="still running"
    echo "the dialog is still running; its trace ends:"
    tail -n 5 "$1" | sed 's/^/  /'
    kill "$dialog" 2>/dev/null
    wait "$dialog" 2>/dev/null
  fi
}

# Types on the real keyboard (XTEST), as a user would.  With no window
# manager the keys go to the window under the pointer, so the pointer rests
# on the dialog first; the X server then knows every key that is down, and
# so does Wine, also when the dialog closes before a key is let go.
type_keys() {
  xdotool mousemove 470 324
  xdotool key --delay 100 "$@" 2>>"$scratch/xdotool.err"
}

bytes() { od -An -tx1 "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }

# The keys a user presses, and the file they must give.  The dialog opens
# with the button focused and the bar at 50.
cases=(
  "Return|20 35 30 20 0d 0a"
  "Tab Right Right Return|20 35 32 20 0d 0a"
  "alt+m Right Next alt+o|20 35 32 20 0d 0a"
  "Tab End Tab Return|20 31 30 30 30 30 20 0d 0a"
)
first=1
for entry in "${cases[@]}"; do
  IFS='|' read -r keys expected <<<"$entry"
  rm -f "$ini"
  open_dialog "$scratch/trace"
  check "[$keys] the dialog appears" test -n "$window"
  if [ "$first" = 1 ]; then
    first=0
    geometry=$(xwininfo -id "$window" | awk '/Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4}
      /Width:/{w=$2} /Height:/{h=$2} END{print w "x" h "+" x "+" y}')
    # 1560 x 2100 twips at 15 twips a pixel, centred on 1024 x 768.
    check "it is 104 x 140 pixels, centred ($geometry)" test "$geometry" = "104x140+460+314"
    check "it shows the label \"0\" over the bar at 50" \
      test "$(grep -e '^bar ' -e '^label ' "$scratch/trace" | tr '\n' ' ')" = "bar value 0 bar max 10000 bar min 50 label 0 "
    import -window root "$scratch/dialog.png"
    [ -n "${GRIBOLIN_KEEP_SHOT:-}" ] && cp "$scratch/dialog.png" "$GRIBOLIN_KEEP_SHOT.dialog.png"
  fi
  # shellcheck disable=SC2086 # the keys are words
  type_keys $keys
  wait_for_dialog "$scratch/trace"
  check "[$keys] the dialog ends with status 0 ($status)" test "$status" = 0
  check "[$keys] the file holds exactly: $expected" test "$(bytes "$ini" 2>/dev/null)" = "$expected"
done
check "configure mode neither hides the cursor nor touches the screen-saver setting" \
  test -z "$(grep -e '^cursor' -e '^saver' -e 'Form1' "$scratch/trace")"
check "the file was written through the settings path" grep -qx 'file open c:\\windows\\gribolin.ini' "$scratch/trace"

# A read-only file is refused, and kept as it was.
printf ' 77 \r\n' >"$ini"
chmod a-w "$ini"
open_dialog "$scratch/trace"
type_keys Return
wait_for_dialog "$scratch/trace"
check "a read-only settings file: the dialog ends with status 1 ($status)" test "$status" = 1
check "it says why, naming the file" grep -q 'c:\\windows\\gribolin.ini.*read-only' "$scratch/err"
check "the old file is kept byte for byte" test "$(bytes "$ini")" = "20 37 37 20 0d 0a"
check "no temporary file is left behind" test -z "$(find "$prefix/drive_c/windows" -maxdepth 1 -name 'grb*.tmp')"
chmod u+w "$ini"
rm -f "$ini"
finish

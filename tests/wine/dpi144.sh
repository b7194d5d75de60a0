#!/usr/bin/env bash
# At 144 DPI (Wine's LogPixels) the saver works at 10 twips a pixel over the
# whole screen, and the dialog is laid out at that scale: 1560 x 2100 twips
# are 156 x 210 pixels, centred.  GRIBOLIN_KEEP_SHOT=NAME keeps a screenshot
# of the dialog as NAME.dpi144.png.
source "$(dirname "$0")/lib.sh" "$@"

log_pixels() {  # log_pixels DPI: both places Wine reads the screen's DPI from
  local key
  for key in 'HKCU\Control Panel\Desktop' 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
    "$here/wine-run.sh" "$prefix" reg add "$key" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  done
}
trap 'log_pixels 96; rm -rf "$scratch"' EXIT
log_pixels 144

xdotool mousemove 2 2
GRIBOLIN_TRACE=$scratch/run GRIBOLIN_FRAMES=5 GRIBOLIN_FPS=0 GRIBOLIN_SEED=42 \
  timeout 60 "$here/wine-run.sh" "$prefix" "$scr" /s >"$scratch/out" 2>&1 </dev/null
check "run mode ends by itself (status $?)" test "$(trace_end "$scratch/run")" = "cursor 1 saver 1 end "
# 1024 x 768 pixels at 10 twips a pixel.
check "the screen is measured at 10 twips a pixel ($(grep -m1 '^metrics ' "$scratch/run"))" \
  grep -qx 'metrics 10240 7680 10 10' "$scratch/run"

GRIBOLIN_TRACE=$scratch/dialog timeout 60 "$here/wine-run.sh" "$prefix" "$scr" /c >"$scratch/out" 2>&1 </dev/null &
dialog=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Form2$' | head -n 1)
check "the dialog appears" test -n "$window"
geometry=$(xwininfo -id "$window" | awk '/Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4}
  /Width:/{w=$2} /Height:/{h=$2} END{print w "x" h "+" x "+" y}')
check "it is 156 x 210 pixels, centred ($geometry)" test "$geometry" = "156x210+434+279"
sleep 0.5
import -window root "$scratch/screen.png"
convert "$scratch/screen.png" -crop 156x210+434+279 +repage "$scratch/dialog.png"
[ -n "${GRIBOLIN_KEEP_SHOT:-}" ] && cp "$scratch/dialog.png" "$GRIBOLIN_KEEP_SHOT.dpi144.png"
# The button's caption is drawn in the bottom third: dark glyph pixels on
# the light face.
dark=$(convert "$scratch/dialog.png" -crop 156x60+0+150 -colorspace gray -threshold 40% \
  -format '%[fx:int(w*h*(1-mean))]' info:)
check "the button's caption is drawn ($dark dark pixels)" test "$dark" -ge 20
xdotool mousemove 512 384
xdotool key Return
ends_within "$dialog" 10
check "Enter ends the dialog" test $? = 0
finish

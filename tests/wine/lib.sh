# shellcheck shell=bash
# Shared by the end-to-end scripts of gribolin.scr under Wine:
#   SCRIPT.sh PREFIX GRIBOLIN_SCR WINE_HELPER [LINUX_PROGRAM]
# They run inside the test session (session.sh start), on its display.
# shellcheck disable=SC2034 # the scripts that source this use these names
set -u
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(realpath -m "$1")
scr=$(realpath -m "$2")
helper=$(realpath -m "$3")
linux_program=${4:-}
if [ ! -s "$prefix.session/display" ]; then
  echo "no Wine test session: run these tests through ctest, or start one with session.sh start" >&2
  exit 1
fi
DISPLAY=$(cat "$prefix.session/display")
export DISPLAY
# The scratch folder, check, until_first_tick and finish, as for the Linux program.
source "$here/../program/lib.sh"

# A Unix path as Windows programs under Wine name it (drive Z: is the root).
windows_path() { local p; p=$(realpath -m "$1"); echo "Z:${p//\//\\}"; }

# The trace up to (not including) the first timer event: ticks come from the
# clock, so only this part is the same on every run.
until_first_tick() { sed '/^event Timer1 /,$d' "$1"; }

# The last three lines of a trace, on one line.
trace_end() { tail -n 3 "$1" | tr '\n' ' '; }

# Waits up to $2 seconds (default 10) for process $1 to end.
ends_within() {
  local pid=$1 tenths=$((${2:-10} * 10))
  for _ in $(seq "$tenths"); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}

# ended_by TRACE ACTION...: starts the saver with the caller's start_saver,
# lets it settle, does ACTION (xdotool's words, say) and sets `status` to the
# saver's exit status, or to "still running" (and stops it with the caller's
# stop_saver) when 5 seconds did not end it.
ended_by() {
  local trace=$1
  shift
  start_saver "$trace"
  sleep 1
  "$@" 2>>"$scratch/xdotool.err"
  if ends_within "$saver" 5; then
    wait "$saver"
    status=$?
  else
    status="still running"
    stop_saver
  fi
}

# The X server's screen-saver timeout: Wine's screen-saver setting is the X
# server's, on while the timeout is not 0.
x_saver_timeout() { xset q | awk '/timeout:/ {print $2; exit}'; }

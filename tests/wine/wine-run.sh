#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine, in the build tree's own
# 32-bit prefix: wine-run.sh PREFIX PROGRAM [ARGUMENTS...]
#
# CTest uses it as the cross-compiling emulator, and the end-to-end scripts
# start gribolin.scr through it.  The prefix is made on first use, under a
# lock so that tests started side by side make it once.  When the test
# session (session.sh start) runs, its X display is used, so that every
# program of the prefix sees the same screen.
set -u
prefix=$(realpath -m "$1")
shift
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
session=$prefix.session
if [ -z "${DISPLAY:-}" ] && [ -s "$session/display" ]; then
  DISPLAY=$(cat "$session/display")
  export DISPLAY
fi

if [ ! -e "$prefix/.made" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -e "$prefix/.made" ]; then
      # Quiet, and with no terminal or pipe of ours inherited by the Wine
      # services it leaves running.
      wineboot --init </dev/null >/dev/null 2>&1 || exit 1
      touch "$prefix/.made"
    fi
  ) 9>"$prefix.lock" || {
    echo "wine-run.sh: the Wine prefix $prefix could not be made" >&2
    exit 125
  }
fi
exec wine "$@"

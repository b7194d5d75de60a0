#!/usr/bin/env bash
# The test session of the Windows build: one X display (Xvfb, 1024x768x24)
# and one Wine server for every test that runs a Windows program.
#
#   session.sh start PREFIX HELPER   makes the prefix when missing, starts the
#                                    display, a persistent Wine server, and
#                                    Wine's desktop on that display
#   session.sh stop PREFIX           stops them all
#
# One display for all: Wine's desktop process and its screen settings belong
# to the Wine server, so programs of one server started on different
# displays would be told the first display's size.  Every daemon started
# here has its standard streams on /dev/null, so none of them keeps CTest's
# output pipe open and CTest cannot hang waiting for it.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../program/xvfb.sh"
command=${1:-}
prefix=$(realpath -m "${2:-}")
session=$prefix.session
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

stop() {
  if [ -d "$prefix" ]; then
    timeout 20 wineserver -k >/dev/null 2>&1
    timeout 20 wineserver -w >/dev/null 2>&1
  fi
  if [ -s "$session/xvfb.pid" ]; then
    local pid
    pid=$(cat "$session/xvfb.pid")
    # Only our own Xvfb, named by its process id.
    if [ "$(ps -o comm= -p "$pid" 2>/dev/null)" = Xvfb ]; then xvfb_stop "$pid"; fi
  fi
  rm -rf "$session"
}

start_display() {
  xvfb_start 1024x768x24 || return 1
  echo "$xvfb_pid" >"$session/xvfb.pid"
  echo "$xvfb_display" >"$session/display"
}

start_server() {
  mkdir -p "$prefix"
  # A Wine program started before the session (the unit tests may be)
  # brings a server of its own; wait for it to end, then start ours.
  local status
  for _ in $(seq 10); do
    wineserver -p </dev/null >/dev/null 2>&1
    status=$?
    [ "$status" -eq 0 ] && return 0
    timeout 30 wineserver -w >/dev/null 2>&1
  done
  echo "session.sh: the Wine server could not be started (status $status)" >&2
  return 1
}

case "$command" in
  start)
    helper=${3:?usage: session.sh start PREFIX HELPER}
    stop
    mkdir -p "$session"
    start_display || exit 1
    start_server || { stop; exit 1; }
    # The helper makes Wine start its desktop on our display, and keeps it:
    # the desktop lives while one program of the server runs.
    # Wine's drive Z: is the Unix root.
    ready=$session/ready
    DISPLAY=$(cat "$session/display") "$here/wine-run.sh" "$prefix" "$helper" hold "Z:${ready//\//\\}" \
      </dev/null >/dev/null 2>&1 &
    for _ in $(seq 600); do
      [ -e "$session/ready" ] && { echo "Wine session on display $(cat "$session/display")"; exit 0; }
      sleep 0.1
    done
    echo "session.sh: Wine's desktop did not come up within 60 seconds" >&2
    stop
    exit 1
    ;;
  stop)
    stop
    ;;
  *)
    echo "usage: session.sh start PREFIX HELPER | stop PREFIX" >&2
    exit 2
    ;;
esac

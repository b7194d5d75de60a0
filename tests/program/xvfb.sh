# shellcheck shell=bash
# Every X server that a test, benchmark or script starts comes from here.
# Xvfb picks a free display itself and tells which (-displayfd), so servers
# of tests run side by side, of other users, or of other mount namespaces
# (whose lock files cannot be seen) never meet.
#
#   xvfb_start SCREEN [XVFB_OPTIONS...]   e.g. xvfb_start 1024x768x24
#       starts the server and waits until it takes connections; sets
#       xvfb_pid and xvfb_display (":N").  Fails, saying why, when it does
#       not come up within 30 seconds.
#   xvfb_stop [PID]
#       ends that server (by default the last one started) and waits for it
#       to go.  Only a server started here, named by its process id.
#
# The server's standard streams are not the caller's: a server left to run
# (the Wine session's) holds no pipe of CTest's open.  And it does not reset
# when its last client goes (-noreset): a client that connects while it
# resets is turned away, which made tests that start one program after
# another fail now and then.

xvfb_start() {
  local screen=$1
  shift
  local notes
  notes=$(mktemp -d)
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset "$@" 3>"$notes/display" </dev/null >/dev/null \
    2>"$notes/log" &
  xvfb_pid=$!
  xvfb_display=""
  local number=""
  for _ in $(seq 300); do
    # The number comes in one write, ended by a new line, once the server
    # listens.
    if [ -s "$notes/display" ]; then
      number=$(head -n 1 "$notes/display")
      break
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$number" ]; then
    echo "Xvfb -screen 0 $screen $* did not start:" >&2
    tail -n 5 "$notes/log" >&2
    kill "$xvfb_pid" 2>/dev/null
    rm -rf "$notes"
    return 1
  fi
  rm -rf "$notes"
  xvfb_display=":$number"
}

xvfb_stop() {
  local pid=${1:-${xvfb_pid:-}}
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || return 0
  # A server of this shell is waited for; one started by another shell (the
  # Wine session's) is watched until it is gone.
  if ! wait "$pid" 2>/dev/null; then
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  return 0
}

# Shared by the Wayland tests and benchmarks: a headless compositor of our
# own (sway or weston), started as an unprivileged user since sway refuses
# root, in a runtime folder of its own, and ended when the caller ends.
#   source wayland-lib.sh
#   start_sway SCALE      (or: start_weston SCALE)
# sets XDG_RUNTIME_DIR, WAYLAND_DISPLAY (and SWAYSOCK for sway) for the
# clients, and compositor_pid.  The caller's EXIT trap must call stop_compositor.

compositor_pid=""
wl_root=""

# The user the compositor runs as: ourselves, or an unprivileged one when we
# are root (GRIBOLIN_WAYLAND_USER, default nobody).  Each program execs the
# next, so the pid of the background job is the compositor's own.
compositor_user=()
if [ "$(id -u)" -eq 0 ]; then
  wl_user=${GRIBOLIN_WAYLAND_USER:-nobody}
  compositor_user=(setpriv --reuid="$(id -u "$wl_user")" --regid="$(id -g "$wl_user")" --clear-groups)
fi

make_runtime_dir() {
  wl_root=$(mktemp -d /tmp/gribolin-wl.XXXXXX)
  chmod 755 "$wl_root"
  mkdir -m 700 "$wl_root/run"
  if [ "$(id -u)" -eq 0 ]; then
    local user=${GRIBOLIN_WAYLAND_USER:-nobody}
    chown "$(id -u "$user"):$(id -g "$user")" "$wl_root/run"
  fi
  export XDG_RUNTIME_DIR=$wl_root/run
}

# Waits until the compositor's socket is there and sets WAYLAND_DISPLAY.
wait_for_socket() {
  local sock=""
  for _ in $(seq 100); do
    sock=$(cd "$XDG_RUNTIME_DIR" && ls wayland-[0-9]* 2>/dev/null | grep -v '\.lock$' | head -n 1)
    [ -n "$sock" ] && break
    kill -0 "$compositor_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$sock" ] || { echo "the compositor did not start; its log:" >&2; cat "$wl_root/log" >&2; return 1; }
  export WAYLAND_DISPLAY=$sock
}

# start_sway [SCALE]: sway headless at 1920 x 1080 with the pixman renderer.
start_sway() {
  local scale=${1:-1}
  make_runtime_dir
  cat >"$wl_root/sway.conf" <<EOF
output HEADLESS-1 resolution 1920x1080 position 0,0 scale $scale
default_border none
xwayland disable
EOF
  chmod 644 "$wl_root/sway.conf"
  env -i PATH=/usr/bin:/bin HOME="$XDG_RUNTIME_DIR" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    "${compositor_user[@]}" sway ${SWAY_DEBUG:-} -c "$wl_root/sway.conf" >"$wl_root/log" 2>&1 &
  compositor_pid=$!
  wait_for_socket || return 1
  for _ in $(seq 50); do
    SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock 2>/dev/null | head -n 1)
    [ -n "$SWAYSOCK" ] && swaymsg -s "$SWAYSOCK" -t get_version >/dev/null 2>&1 && break
    sleep 0.1
  done
  export SWAYSOCK
}

# start_weston [SCALE]: weston's headless backend at 1920 x 1080.
start_weston() {
  local scale=${1:-1}
  make_runtime_dir
  env -i PATH=/usr/bin:/bin HOME="$XDG_RUNTIME_DIR" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
    "${compositor_user[@]}" weston --backend=headless-backend.so --width=1920 --height=1080 --scale="$scale" \
    --idle-time=0 --socket=wayland-0 --log="$XDG_RUNTIME_DIR/weston.log" >"$wl_root/log" 2>&1 &
  compositor_pid=$!
  wait_for_socket || return 1
}

stop_compositor() {
  [ -n "$compositor_pid" ] && kill "$compositor_pid" 2>/dev/null
  compositor_pid=""
  [ -n "$wl_root" ] && rm -rf "$wl_root"
  wl_root=""
}

# cpu_ticks PID: user plus system time of a process so far, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null; }

# measure_cpu PID... : after 3 s, the CPU seconds each process spends a wall
# second over the next ${MEASURE_SECONDS:-20} s, one figure a line.
measure_cpu() {
  local hz before=() after=() t0 t1
  hz=$(getconf CLK_TCK)
  sleep 3
  t0=$(date +%s.%N)
  for p in "$@"; do before+=("$(cpu_ticks "$p")"); done
  sleep "${MEASURE_SECONDS:-20}"
  t1=$(date +%s.%N)
  for p in "$@"; do after+=("$(cpu_ticks "$p")"); done
  for i in "${!before[@]}"; do
    awk -v a="${before[$i]}" -v b="${after[$i]}" -v hz="$hz" -v t0="$t0" -v t1="$t1" \
      'BEGIN{printf "%.4f\n", (b - a) / hz / (t1 - t0)}'
  done
}

# peak_rss_kib PID: the largest resident set the process has had.
peak_rss_kib() { awk '/^VmHWM:/{print $2}' "/proc/$1/status" 2>/dev/null; }

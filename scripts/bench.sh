#!/usr/bin/env bash
# Runs every benchmark and prints one table: each figure of gribolin next to
# the same figure for the plain approach it replaces, measured in this run.
#   scripts/bench.sh            (builds the Linux preset first)
#   BENCH_ONLY=wayland scripts/bench.sh   (the Wayland rows alone)
# Whole-program figures run under Xvfb at 1920 x 1080; medians of several runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-packages.sh $(cat scripts/linux-packages.txt)
cmake --preset linux >/dev/null
cmake --build --preset linux >/dev/null
bin=build/linux
runs=${BENCH_RUNS:-3}
scratch=$(mktemp -d)
source tests/program/xvfb.sh
xvfb_start 1920x1080x24
display=$xvfb_display
trap 'xvfb_stop; stop_compositor 2>/dev/null; rm -rf "$scratch"' EXIT
export XDG_RUNTIME_DIR=$scratch

median() { sort -g | awk '{v[NR]=$1} END{print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
# gbench NAME ARGS...: the median real time of one benchmark, in ns.
gbench() {
  local filter=$1; shift
  "$@" --benchmark_filter="^${filter}\$" --benchmark_repetitions=$(( runs < 3 ? 3 : runs )) --benchmark_format=csv 2>/dev/null |
    awk -F, -v n="\"${filter}_median\"" '$1==n{print $3}'
}
rows=()
row() { rows+=("$(printf '| %s | %s | %s | %s |' "$1" "$2" "$3" "$4")"); }
ratio() { awk -v a="$1" -v b="$2" -v inv="${3:-0}" 'BEGIN{ if (a==0||b==0) print "-"; else printf "%.1fx\n", inv ? a/b : b/a }'; }

# BENCH_ONLY=wayland: the Wayland rows alone.
if [ "${BENCH_ONLY:-}" != wayland ]; then
for platform in offscreen xcb; do
  env=(QT_QPA_PLATFORM=$platform)
  [ $platform = xcb ] && env+=(DISPLAY=$display)
  ours=$(gbench BM_YieldToEvents env "${env[@]}" $bin/bench/bench_yield)
  plain=$(gbench BM_PlainProcessEvents env "${env[@]}" $bin/bench/bench_yield)
  row "YieldToEvents, nothing pending, Qt $platform (ns)" "$ours" "$plain (processEvents)" "$(ratio "$ours" "$plain") faster"
done
frame=$(gbench BM_Frame $bin/bench/bench_frame)
row "one frame on the fake platform (ns)" "$frame" "-" "-"

# whole-program runs; $1 = "" or "plain".  The plain approach: every yield a
# full pass of Qt's event loop, and Qt painting the window itself.
program_env() {
  if [ "$1" = plain ]; then echo "GRIBOLIN_PLAIN_YIELD=1 GRIBOLIN_PLAIN_DRAWING=1"; else echo "GRIBOLIN_BENCH_OURS=1"; fi
}
unpaced() {
  for _ in $(seq $runs); do
    env DISPLAY=$display $(program_env "$1") GRIBOLIN_FPS=0 GRIBOLIN_FRAMES=10000 GRIBOLIN_STATS=1 $bin/gribolin /s 2>&1 |
      sed -n 's/.* fps=\([0-9.]*\).*/\1/p'
  done | median
}
ours=$(unpaced ""); plain=$(unpaced plain)
row "unpaced frames a second, Linux, 1920 x 1080" "$ours" "$plain (plain yield and Qt painting)" "$(ratio "$ours" "$plain" 1)"
# The Windows build under Wine, when it can be built here (WINE_BENCH=none skips it).
wine_bench=${WINE_BENCH:-tests/wine/bench-unpaced.sh}
if [ "$wine_bench" != none ] && command -v i686-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null; then
  ours=$("$wine_bench" ours); plain=$("$wine_bench" plain)
  row "unpaced frames a second, Windows under Wine, 1920 x 1080" "$ours" "$plain (plain yield)" "$(ratio "$ours" "$plain" 1)"
fi

paced() {  # prints "cpu_per_wall peak_rss_kib"
  local seconds=${PACED_SECONDS:-60}
  env DISPLAY=$display $(program_env "$1") GRIBOLIN_FPS=60 GRIBOLIN_FRAMES=$((seconds * 60)) \
    /usr/bin/time -f '%U %S %e %M' -o "$scratch/time" $bin/gribolin /s 2>/dev/null
  awk '{printf "%.4f %d\n", ($1+$2)/$3, $4}' "$scratch/time"
}
read -r cpu_ours rss_ours < <(paced "")
read -r cpu_plain rss_plain < <(paced plain)
row "paced at 60 frames a second: CPU seconds a wall second" "$cpu_ours" "$cpu_plain (plain yield and Qt painting)" "$(ratio "$cpu_ours" "$cpu_plain") less"
row "paced at 60 frames a second: peak RSS (KiB)" "$rss_ours" "$rss_plain (plain yield and Qt painting)" "$(ratio "$rss_ours" "$rss_plain")"

# Peers: the paced saver beside XScreenSaver's noseguy, rocks and bouboule at
# their default settings, each on an X server of its own at 1920 x 1080, for
# PEER_SECONDS (20) seconds, all four at once in each of PEER_ROUNDS (2)
# rounds.  Client CPU counts the saver and any child it runs (from
# /usr/bin/time); X server CPU is the server's own threads over the run.
hacks=/usr/libexec/xscreensaver
peer_seconds=${PEER_SECONDS:-20}
# peer_run NAME COMMAND...: one run; writes "client server peak_rss_kib" to $scratch/peer.NAME.N
peer_run() {
  local name=$1; shift
  local out="$scratch/peer.$name" fd="$scratch/peer.$name.display"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fd" >/dev/null 2>&1 &
  local server=$!
  for _ in $(seq 100); do [ -s "$fd" ] && break; sleep 0.05; done
  server_ns() { cat /proc/$server/task/*/schedstat 2>/dev/null | awk '{s+=$1} END{print s+0}'; }
  local before after
  before=$(server_ns)
  (export DISPLAY=":$(cat "$fd")"; "$@" >/dev/null 2>&1) &
  local client=$!
  wait $client || true
  after=$(server_ns)
  kill $server 2>/dev/null; wait $server 2>/dev/null || true
  tail -1 "$out.time" | awk -v a="$before" -v b="$after" -v t="$peer_seconds" \
    '{printf "%.4f %.4f %d\n", ($1+$2)/t, (b-a)/1e9/t, $3}' >> "$out"
}
peer_timed() {  # peer_timed NAME COMMAND...: the command for the peer's time, ended by SIGTERM
  local name=$1; shift
  /usr/bin/time -f '%U %S %M' -o "$scratch/peer.$name.time" timeout -s TERM "$peer_seconds" "$@"
}
peer_names=(gribolin noseguy rocks bouboule)
if [ -x "$hacks/noseguy" ] && [ -x "$hacks/rocks" ] && [ -x "$hacks/bouboule" ]; then
  for _ in $(seq "${PEER_ROUNDS:-2}"); do
    # Waits for these four only: the table's own X server is a job of this
    # shell too, and runs until the end.
    peers=()
    peer_run gribolin peer_timed gribolin env GRIBOLIN_FPS=60 $bin/gribolin /s &
    peers+=($!)
    for hack in noseguy rocks bouboule; do
      peer_run $hack peer_timed $hack "$hacks/$hack" -root &
      peers+=($!)
    done
    wait "${peers[@]}"
  done
  # peer_median NAME FIELD: the median of one figure over the rounds
  peer_median() { awk -v f="$2" '{print $f}' "$scratch/peer.$1" | median; }
  peer_figures() {  # "client / server / together; RSS"
    local c s r
    c=$(peer_median "$1" 1); s=$(peer_median "$1" 2); r=$(peer_median "$1" 3)
    printf '%s / %s / %s; %s KiB' "$c" "$s" "$(awk -v a="$c" -v b="$s" 'BEGIN{printf "%.4f", a+b}')" "$r"
  }
  peer_together() { awk -v a="$(peer_median "$1" 1)" -v b="$(peer_median "$1" 2)" 'BEGIN{printf "%.4f", a+b}'; }
  ours=$(peer_figures gribolin)
  for hack in noseguy rocks bouboule; do
    row "beside XScreenSaver's $hack, paced at 60 frames a second: CPU seconds a wall second, client / X server / together; peak RSS" \
      "$ours" "$(peer_figures $hack) ($hack)" \
      "$(awk -v a="$(peer_together gribolin)" -v b="$(peer_together $hack)" 'BEGIN{ if (b == 0) print "-"; else printf "%.2fx its CPU together\n", a / b }')"
  done
else
  row "beside XScreenSaver's hacks" "-" "not installed ($hacks)" "-"
fi

first_frame() {
  for _ in $(seq $runs); do
    env DISPLAY=$display $(program_env "$1") GRIBOLIN_FRAMES=1 /usr/bin/time -f '%e' -o "$scratch/t1" $bin/gribolin /s 2>/dev/null
    cat "$scratch/t1"
  done | median
}
ours=$(first_frame ""); plain=$(first_frame plain)
row "start to first frame, whole process (s)" "$ours" "$plain (plain yield and Qt painting)" "$(ratio "$ours" "$plain")"
fi

# Wayland: headless sway at 1920 x 1080 (pixman renderer), each program on
# a compositor of its own; CPU a wall second over 20 s after a 3 s start
# (MEASURE_SECONDS), for the program and for the compositor, and peak RSS.
# The plain approach is a Qt widget repainting one 64 x 64 square a frame.
source tests/program/wayland-lib.sh
# wayland_paced COMMAND...: prints "client_cpu compositor_cpu peak_rss_kib"
wayland_paced() {
  start_sway 1 >/dev/null || return 1
  env QT_QPA_PLATFORM=wayland "$@" >/dev/null 2>&1 &
  local client=$! cpu rss
  cpu=$(measure_cpu $client "$compositor_pid" | paste -sd' ')
  rss=$(peak_rss_kib $client)
  kill $client 2>/dev/null
  wait $client 2>/dev/null
  stop_compositor
  echo "$cpu $rss"
}
# wayland_unpaced COMMAND...: frames a second of a run that prints fps=F
wayland_unpaced() {
  start_sway 1 >/dev/null || return 1
  env QT_QPA_PLATFORM=wayland "$@" 2>&1 | sed -n 's/.* fps=\([0-9.]*\).*/\1/p'
  stop_compositor
}
# wayland_paced_medians NAME: the median of each figure over
# $runs runs, the three programs taking turns so that the machine's load
# falls on each alike.
wayland_paced_medians() {
  local name=$1 column
  for column in 1 2 3; do
    grep "^$name " "$scratch/wayland_paced" | awk -v c=$((column + 1)) '{print $c}' | median
  done | paste -sd' '
}
if command -v sway >/dev/null; then
  long=$(( ${MEASURE_SECONDS:-20} + 6 ))
  : >"$scratch/wayland_paced"
  for _ in $(seq $runs); do
    echo "ours $(wayland_paced env GRIBOLIN_FRAMES=$((long * 60)) $bin/gribolin /s)" >>"$scratch/wayland_paced"
    echo "square $(wayland_paced $bin/bench/plain_square 60 $long)" >>"$scratch/wayland_paced"
    echo "qtpaint $(wayland_paced env GRIBOLIN_PLAIN_DRAWING=1 GRIBOLIN_FRAMES=$((long * 60)) $bin/gribolin /s)" \
      >>"$scratch/wayland_paced"
  done
  read -r wl_cpu wl_comp wl_rss < <(wayland_paced_medians ours)
  read -r sq_cpu sq_comp sq_rss < <(wayland_paced_medians square)
  read -r qp_cpu qp_comp qp_rss < <(wayland_paced_medians qtpaint)
  row "Wayland (sway), paced 60: client CPU s a wall second" "$wl_cpu" "$sq_cpu (Qt square); $qp_cpu (Qt painting the saver)" "$(ratio "$wl_cpu" "$sq_cpu") less"
  row "Wayland (sway), paced 60: compositor CPU s a wall second" "$wl_comp" "$sq_comp (Qt square); $qp_comp (Qt painting the saver)" "$(ratio "$wl_comp" "$sq_comp") less"
  row "Wayland (sway), paced 60: peak RSS (KiB)" "$wl_rss" "$sq_rss (Qt square); $qp_rss (Qt painting the saver)" "$(ratio "$wl_rss" "$sq_rss")"
  ours=$(for _ in $(seq $runs); do wayland_unpaced env GRIBOLIN_FPS=0 GRIBOLIN_FRAMES=5000 GRIBOLIN_STATS=1 $bin/gribolin /s; done | median)
  square=$(for _ in $(seq $runs); do wayland_unpaced $bin/bench/plain_square 0 5; done | median)
  qtpaint=$(for _ in $(seq $runs); do wayland_unpaced env GRIBOLIN_PLAIN_DRAWING=1 GRIBOLIN_PLAIN_YIELD=1 GRIBOLIN_FPS=0 GRIBOLIN_FRAMES=2000 GRIBOLIN_STATS=1 $bin/gribolin /s; done | median)
  row "Wayland (sway), unpaced frames a second" "$ours" "$square (Qt square); $qtpaint (Qt painting the saver)" "$(ratio "$ours" "$square" 1)"
  paced_fps=$(wayland_unpaced env GRIBOLIN_FRAMES=600 GRIBOLIN_STATS=1 $bin/gribolin /s)
  row "Wayland (sway), paced frames a second" "$paced_fps" "60 asked" "-"
fi

echo
echo "| figure | gribolin | plain approach | ratio |"
echo "|---|---|---|---|"
printf '%s\n' "${rows[@]}"

#!/usr/bin/env bash
# The tray program at rest with its wallpaper areas attached, on an X11 desktop of two monitors (Xvfb with two
# RandR monitors, openbox, trayer): the processor time it takes per minute and its resident memory, against
# the idle budget of 60 ms a minute and 60 MB. The areas are on the desktop windows (their count is shown);
# the pointer is left alone.
#   VEXA_BENCH_IDLE      seconds of rest measured, 60 by default
#   VEXA_BENCH_VEXA      the program to measure (build/release/bin/vexa by default)
#   VEXA_BENCH_NO_BUILD  set: use build/release as it is
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
idle=${VEXA_BENCH_IDLE:-60}
vexa=${VEXA_BENCH_VEXA:-$root/build/release/bin/vexa}
if [ -z "${VEXA_BENCH_NO_BUILD:-}" ] && [ -z "${VEXA_BENCH_VEXA:-}" ]; then
  [ -f build/release/build.ninja ] || cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVEXA_BUILD_BENCH=ON >/dev/null
  cmake --build build/release --target vexa
fi
for t in Xvfb openbox trayer xdotool xrandr; do
  command -v $t >/dev/null || { echo "bench-desk-idle: $t is not installed" >&2; exit 1; }
done

source tests/app/tray-session.sh
session_start 3200x1080
xrandr --setmonitor left 1920/510x1080/290+0+0 screen >/dev/null 2>&1 || true
xrandr --setmonitor right 1280/340x1024/270+1920+0 none >/dev/null 2>&1 || true
echo "monitors: $(xrandr --listmonitors 2>/dev/null | tail -n +2 | awk '{print $3}' | paste -sd ' ')"

cpu_ms() {  # user + system time of the process so far, in milliseconds
  awk -v hz="$(getconf CLK_TCK)" '{ print int(($14 + $15) * 1000 / hz) }' "/proc/$1/stat"
}
rss_mb() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }
bar() {  # a bar of the share of the budget, 40 characters for the whole budget
  awk -v v="$1" -v b="$2" 'BEGIN { n = int(v / b * 40 + 0.5); if (n > 60) n = 60; s = ""; for (i = 0; i < n; i++) s = s "#"; printf "%-40s|", s }'
}

# One rest: the program started (with ENV before it), its areas counted, then IDLE seconds measured.
measure() {
  env "$@" VEXA_LIST_AREAS=1 "$vexa" --desktop x11 >"$sandbox/out" 2>"$sandbox/err" &
  local pid=$!
  pids+=($pid)
  for _ in $(seq 300); do grep -q "wallpaper written" "$sandbox/out" && break; sleep 0.1; done
  sleep 10  # the start's work done
  areas=$(grep -c "vexa: area" "$sandbox/out" || true)
  windows=$( (xdotool search --onlyvisible --name '^Vexa desktop$' 2>/dev/null || true) | wc -l)
  local c0 c1
  c0=$(cpu_ms "$pid")
  sleep "$idle"
  c1=$(cpu_ms "$pid")
  kill -0 "$pid" || fail "vexa ended: $(cat "$sandbox/err")"
  per_min=$(((c1 - c0) * 60 / idle))
  rss=$(rss_mb "$pid")
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
}

# For comparison: the same program without windows of its own on the desktop (a Wayland session's way).
measure WAYLAND_DISPLAY=none
base_cpu=$per_min base_rss=$rss
measure WAYLAND_DISPLAY=
[ "$areas" -gt 0 ] && [ "$windows" -gt 0 ] || fail "no areas attached: $(cat "$sandbox/err")"
printf '\nareas attached: %s on %s desktop windows\n' "$areas" "$windows"
printf '%-34s %9s  %s 60 ms\n' "processor time per minute" "$per_min ms" "$(bar "$per_min" 60)"
printf '%-34s %9s  %s 60 MB\n' "resident memory" "$rss MB" "$(bar "$rss" 60)"
printf '%-34s %9s, %s MB\n' "without desktop windows" "$base_cpu ms" "$base_rss"
ok=1
[ "$per_min" -le 60 ] || ok=0
awk -v r="$rss" 'BEGIN { exit !(r <= 60) }' || ok=0
[ $ok = 1 ] && echo "within the idle budget" || { echo "OVER the idle budget"; exit 1; }

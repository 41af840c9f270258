#!/usr/bin/env bash
# The running tray program on an X11 desktop of a 3840 × 2160 and a 1920 × 1080 monitor (Xvfb with two RandR
# monitors, openbox, trayer), over the demo photos (3840 × 2160 needs the photo enlarged or, with a
# 24-megapixel photo in VEXA_BENCH_PHOTO, shrunk):
# - the time from starting vexa to the wallpaper being set on the root window, and the processor time (user +
#   system) the program took for it;
# - the time, processor time and peak memory of a refresh (vexa --refresh, until the new root pixmap; the
#   time includes the requesting process, the processor time is the program's own);
# - at rest with its wallpaper areas attached to the desktop windows (their count is shown; the pointer is
#   left alone): the resident memory, the processor time per minute and how often it wakes up (its threads'
#   voluntary context switches), against the idle budget of 60 ms a minute and 60 MB, and the goals of 50 MB at rest,
#   200 MB peak, 0.5 s to the wallpaper and 0.6 s a refresh;
# - for comparison, the same rest without windows of its own on the desktop (a Wayland session's way).
# Exit status 1 when the rest is over the idle budget.
#   VEXA_BENCH_IDLE      seconds of rest measured, 60 by default
#   VEXA_BENCH_SETTLE    seconds from the start to the rest, 40 by default (the start's last one-off timer,
#                        about 30 s after it, is not rest)
#   VEXA_BENCH_RUNS      refreshes timed, 3 by default
#   VEXA_BENCH_VEXA      the program to measure (build/release/bin/vexa by default)
#   VEXA_BENCH_NO_BUILD  set: use build/release as it is
#   VEXA_BENCH_NO_BASE   set: leave out the comparison without desktop windows
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
idle=${VEXA_BENCH_IDLE:-60}
settle=${VEXA_BENCH_SETTLE:-40}
runs=${VEXA_BENCH_RUNS:-3}
vexa=${VEXA_BENCH_VEXA:-$root/build/release/bin/vexa}
if [ -z "${VEXA_BENCH_NO_BUILD:-}" ] && [ -z "${VEXA_BENCH_VEXA:-}" ]; then
  bash scripts/setup.sh
  [ -f build/release/build.ninja ] || cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVEXA_BUILD_BENCH=ON >/dev/null
  cmake --build build/release --target vexa
fi
for t in Xvfb openbox trayer xprop xrandr xdotool; do
  command -v $t >/dev/null || { echo "bench-tray: $t is not installed" >&2; exit 1; }
done

source tests/app/tray-session.sh
session_start 5760x2160
# Two monitors side by side on the one screen, as a graphics card with two outputs reports them.
xrandr --setmonitor big 3840/600x2160/340+0+0 screen >/dev/null 2>&1 || true
xrandr --setmonitor small 1920/480x1080/270+3840+0 none >/dev/null 2>&1 || true
echo "monitors: $(xrandr --listmonitors 2>/dev/null | tail -n +2 | awk '{print $3}' | paste -sd ' ')"
echo "load before: $(uptime | sed 's/.*load average/load average/')"

ms() { echo $(($(date +%s%N) / 1000000)); }
cpu_ms() {  # user + system time of the process so far, in milliseconds
  awk -v hz="$(getconf CLK_TCK)" '{ print int(($14 + $15) * 1000 / hz) }' "/proc/$1/stat"
}
rss_mb() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }
hwm_mb() { awk '/^VmHWM/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status"; }
switches() {  # wake-ups of all the program's threads: each sleep that ended is one voluntary switch (the
  # involuntary ones are the scheduler's preemptions of a thread that was running anyway)
  local n=0 f
  for f in /proc/"$1"/task/*/status; do
    n=$((n + $(awk '/^voluntary_ctxt_switches/ { s += $2 } END { print s + 0 }' "$f" 2>/dev/null || echo 0)))
  done
  echo $n
}
root_pixmap() { xprop -root _XROOTPMAP_ID 2>/dev/null | awk '{ print $NF }'; }
bar() {  # a bar of the share of the budget, 40 characters for the whole budget
  awk -v v="$1" -v b="$2" 'BEGIN { n = int(v / b * 40 + 0.5); if (n > 60) n = 60; s = ""; for (i = 0; i < n; i++) s = s "#"; printf "%-40s|", s }'
}
line() { printf '%-44s %10s  %s %s\n' "$1" "$2" "$(bar "$3" "$4")" "$5"; }

# The program at rest: SETTLE seconds after its start (given in ms as the second argument) and at least 5 s
# after the last thing done to it, then IDLE seconds measured. Sets rest_cpu (ms a minute), rest_rss (MB) and
# rest_wakeups.
rest() {
  local left=$((settle * 1000 - ($(ms) - $2)))
  [ "$left" -gt 5000 ] || left=5000
  sleep "$(awk -v l="$left" 'BEGIN { print l / 1000 }')"
  local c0 c1 s0 s1
  c0=$(cpu_ms "$1")
  s0=$(switches "$1")
  sleep "$idle"
  c1=$(cpu_ms "$1")
  s1=$(switches "$1")
  kill -0 "$1" || fail "vexa ended: $(cat "$sandbox/err")"
  rest_cpu=$(((c1 - c0) * 60 / idle))
  rest_rss=$(rss_mb "$1")
  rest_wakeups=$((s1 - s0))
}

# For comparison first: the program without windows of its own on the desktop.
if [ -z "${VEXA_BENCH_NO_BASE:-}" ]; then
  base_t0=$(ms)
  WAYLAND_DISPLAY=none "$vexa" --desktop x11 >"$sandbox/base-out" 2>"$sandbox/base-err" &
  base_pid=$!
  pids+=($base_pid)
  for _ in $(seq 300); do grep -q "wallpaper written" "$sandbox/base-out" && break; sleep 0.1; done
  rest "$base_pid" "$base_t0"
  base="$rest_cpu ms a minute, $rest_rss MB, $rest_wakeups wake-ups in $idle s"
  kill -TERM "$base_pid"
  wait "$base_pid" 2>/dev/null || true
  xprop -root -remove _XROOTPMAP_ID
fi

# Started directly (not through the session's helper, which waits for the tray icon in steps of 0.2 s).
t0=$(ms)
vexa_t0=$t0
VEXA_LIST_AREAS=1 "$vexa" >"$sandbox/out" 2>"$sandbox/err" &
vexa_pid=$!
pids+=($vexa_pid)
while ! xprop -root _XROOTPMAP_ID 2>/dev/null | grep -q "pixmap id"; do
  kill -0 "$vexa_pid" 2>/dev/null || fail "vexa ended: $(cat "$sandbox/err")"
  [ $(($(ms) - t0)) -lt 30000 ] || fail "no wallpaper after 30 s"
  sleep 0.005
done
start=$(($(ms) - t0))
start_cpu=$(cpu_ms "$vexa_pid")
sleep 2
start_hwm=$(hwm_mb "$vexa_pid")
# The areas of the start (every refresh lists them again).
areas=$(grep -c "vexa: area" "$sandbox/out" || true)

best="" best_cpu=""
for _ in $(seq "$runs"); do
  before=$(root_pixmap)
  c0=$(cpu_ms "$vexa_pid")
  t0=$(ms)
  "$vexa" --refresh >/dev/null 2>&1
  # Every refresh sets a new pixmap as the root window's background.
  while [ "$(root_pixmap)" = "$before" ] && [ $(($(ms) - t0)) -lt 30000 ]; do sleep 0.005; done
  t=$(($(ms) - t0))
  sleep 1  # the windows' pictures after the root's
  c=$(($(cpu_ms "$vexa_pid") - c0))
  if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  if [ -z "$best_cpu" ] || [ "$c" -lt "$best_cpu" ]; then best_cpu=$c; fi
done
refresh_hwm=$(hwm_mb "$vexa_pid")

windows=$( (xdotool search --onlyvisible --name '^Vexa desktop$' 2>/dev/null || true) | wc -l)
rest "$vexa_pid" "$vexa_t0"

printf '\nareas attached: %s on %s desktop windows\n' "$areas" "$windows"
line "start to the wallpaper set" "$start ms" "$start" 500 "0.5 s"
printf '%-44s %10s\n' "  processor time of the start" "$start_cpu ms"
line "peak resident after the start" "$start_hwm MB" "$start_hwm" 200 "200 MB"
line "refresh (vexa --refresh to the new picture)" "$best ms" "$best" 600 "0.6 s"
printf '%-44s %10s\n' "  processor time of a refresh" "$best_cpu ms"
line "peak resident after $runs refreshes" "$refresh_hwm MB" "$refresh_hwm" 200 "200 MB"
line "resident at rest" "$rest_rss MB" "$rest_rss" 60 "60 MB (goal 50 MB)"
line "processor time per minute at rest" "$rest_cpu ms" "$rest_cpu" 60 "60 ms"
printf '%-44s %10s\n' "wake-ups in $idle s at rest" "$rest_wakeups"
[ -n "${base:-}" ] && printf '%-44s %s\n' "without desktop windows" "$base"
echo "load after: $(uptime | sed 's/.*load average/load average/')"
[ "$areas" -gt 0 ] && [ "$windows" -gt 0 ] || fail "no areas attached: $(cat "$sandbox/err")"
ok=1
[ "$rest_cpu" -le 60 ] || ok=0
awk -v r="$rest_rss" 'BEGIN { exit !(r <= 60) }' || ok=0
[ $ok = 1 ] && echo "within the idle budget" || { echo "OVER the idle budget"; exit 1; }

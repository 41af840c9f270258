#!/usr/bin/env bash
# The running tray program on an X11 desktop of a 3840 × 2160 and a 1920 × 1080 monitor (Xvfb with two RandR
# monitors, openbox, trayer), over the demo photos (3840 × 2160 needs the photo enlarged or, with a
# 24-megapixel photo in VEXA_BENCH_PHOTO, shrunk): the time from starting vexa to the wallpaper being set on the
# root window, the time and peak memory of a refresh (vexa --refresh, until the next picture is said), the
# resident memory when idle, and how often the idle program wakes up (its threads' context switches). The
# refresh is timed from the request to the new root pixmap, so it includes the request's own process.
#   VEXA_BENCH_IDLE  seconds of idling to count wake-ups over, 120 by default
#   VEXA_BENCH_RUNS  refreshes timed, 3 by default
#   VEXA_BENCH_NO_BUILD  set: use build/release as it is
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
idle=${VEXA_BENCH_IDLE:-120}
runs=${VEXA_BENCH_RUNS:-3}
if [ -z "${VEXA_BENCH_NO_BUILD:-}" ]; then
  bash scripts/setup.sh
  [ -f build/release/build.ninja ] || cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVEXA_BUILD_BENCH=ON >/dev/null
  cmake --build build/release --target vexa
fi
vexa=$root/build/release/bin/vexa
for t in Xvfb openbox trayer xprop xrandr; do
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
rss_mb() { awk '/^VmRSS/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status"; }
hwm_mb() { awk '/^VmHWM/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status"; }
switches() {  # context switches of all the program's threads
  local n=0 f
  for f in /proc/"$1"/task/*/status; do
    n=$((n + $(awk '/ctxt_switches/ { s += $2 } END { print s + 0 }' "$f" 2>/dev/null || echo 0)))
  done
  echo $n
}
root_pixmap() { xprop -root _XROOTPMAP_ID 2>/dev/null | awk '{ print $NF }'; }

t0=$(ms)
session_start_vexa "$vexa"
while ! xprop -root _XROOTPMAP_ID 2>/dev/null | grep -q "pixmap id"; do
  kill -0 "$vexa_pid" 2>/dev/null || fail "vexa ended: $(cat "$sandbox/err")"
  [ $(($(ms) - t0)) -lt 30000 ] || fail "no wallpaper after 30 s"
  sleep 0.01
done
start=$(($(ms) - t0))
sleep 2
start_hwm=$(hwm_mb "$vexa_pid")

best=""
for _ in $(seq "$runs"); do
  before=$(root_pixmap)
  t0=$(ms)
  "$vexa" --refresh >/dev/null 2>&1
  # Every refresh sets a new pixmap as the root window's background.
  while [ "$(root_pixmap)" = "$before" ] && [ $(($(ms) - t0)) -lt 30000 ]; do sleep 0.01; done
  t=$(($(ms) - t0))
  if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  sleep 1
done
refresh_hwm=$(hwm_mb "$vexa_pid")

sleep 5
idle_rss=$(rss_mb "$vexa_pid")
s0=$(switches "$vexa_pid")
sleep "$idle"
s1=$(switches "$vexa_pid")

printf '\n%-44s %10s\n' "start to the wallpaper set" "$start ms"
printf '%-44s %10s\n' "peak resident after the start" "$start_hwm MB"
printf '%-44s %10s\n' "refresh (vexa --refresh to the new picture)" "$best ms"
printf '%-44s %10s\n' "peak resident after $runs refreshes" "$refresh_hwm MB"
printf '%-44s %10s\n' "resident when idle" "$idle_rss MB"
printf '%-44s %10s\n' "wake-ups in $idle s idle" "$((s1 - s0))"
echo "load after: $(uptime | sed 's/.*load average/load average/')"

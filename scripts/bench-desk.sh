#!/usr/bin/env bash
# The desk engine's refresh for a 3840 × 2160 + 1920 × 1080 desktop over a 24-megapixel photo (composing,
# rendering and writing the bitmaps), the same refresh on the next day with nothing else changed, and a year
# of minutes on two monitors with the resident memory at day 1 and day 365.
#   VEXA_BENCH_RUNS  benchmark repetitions, 5 by default
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${VEXA_BENCH_RUNS:-5}

bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_BUILD_TESTS=OFF \
  -DVEXA_BUILD_BENCH=ON >/dev/null
cmake --build build/release --target desk_bench desk_soak

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
./build/release/bench/desk_bench --benchmark_repetitions="$runs" --benchmark_format=csv 2>/dev/null >"$work/desk.csv"
best() {  # best repetition of a benchmark, in milliseconds
  awk -F, -v name="\"$1/real_time\"" '$1 == name { if (best == "" || $3 < best) best = $3 } END { printf "%.0f", best }' \
    "$work/desk.csv"
}
full=$(best BM_RefreshFull)
day=$(best BM_RefreshNextDay)
echo "whole refresh, 3840x2160 + 1920x1080: ${full} ms"
echo "the next day, nothing else changed:  ${day} ms ($(awk -v a="$day" -v b="$full" 'BEGIN { printf "%.2f", a / b }') of the whole)"
./build/release/bench/desk_soak 365 2>/dev/null

#!/usr/bin/env bash
# Times composing a 3840 × 2160 wallpaper over a 24-megapixel photo: the full render and the render of the
# next day (bench/render_bench, in the process), and vexa-tool render as a whole process; each against
# vipsthumbnail resizing the same photo to the same size, in the same run (best of a few runs each).
#   VEXA_BENCH_RUNS  runs (and benchmark repetitions) per measurement, 5 by default
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${VEXA_BENCH_RUNS:-5}

bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_BUILD_TESTS=OFF \
  -DVEXA_BUILD_BENCH=ON >/dev/null
cmake --build build/release --target render_bench vexa-tool

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VEXA_RESAMPLE_JPEG="$work/photo-6000x4000.jpg"
echo "load before: $(uptime | sed 's/.*load average/load average/')"
./build/release/bench/render_bench --benchmark_repetitions="$runs" --benchmark_format=csv 2>/dev/null \
  >"$work/ours.csv"
ours() {  # best repetition of a benchmark, in milliseconds
  awk -F, -v name="\"$1/real_time\"" '$1 == name { if (best == "" || $3 < best) best = $3 } END { printf "%.0f", best }' \
    "$work/ours.csv"
}
best_of() {  # best wall time of a command over the runs, in milliseconds
  local best="" t0 t1 ms
  for _ in $(seq "$runs"); do
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1 || return 1
    t1=$(date +%s%N)
    ms=$(((t1 - t0) / 1000000))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}
ratio() { if [ -n "$2" ]; then awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; else echo "-"; fi; }

vips=""
if command -v vipsthumbnail >/dev/null; then
  vips=$(best_of vipsthumbnail "$VEXA_RESAMPLE_JPEG" --size "3840x2160!" -o "$work/vips.v") || vips=""
else
  echo "bench-render: vipsthumbnail not installed (Debian package libvips-tools), skipped" >&2
fi
full=$(ours BM_RenderFull)
next=$(ours BM_RenderNextDay)
tool=$(best_of ./build/release/bin/vexa-tool render --size 3840x2160 --image "$VEXA_RESAMPLE_JPEG" \
  --date 2026-12-13 --out "$work/wall.bmp")

printf '\nIn the process (3840 x 2160)\n%-22s %10s %12s %8s\n' "" "ours ms" "vips ms" "ratio"
printf '%-22s %10s %12s %8s\n' "full render" "$full" "${vips:--}" "$(ratio "$full" "$vips")"
printf '%-22s %10s %12s %8s\n' "next day" "$next" "" "$(ratio "$next" "$full") of full"
printf '\nWhole processes\n%-22s %10s %12s %8s\n' "" "ours ms" "vips ms" "ratio"
printf '%-22s %10s %12s %8s\n' "vexa-tool render" "$tool" "${vips:--}" "$(ratio "$tool" "$vips")"
echo "load after: $(uptime | sed 's/.*load average/load average/')"

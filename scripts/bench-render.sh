#!/usr/bin/env bash
# Times composing a 3840 × 2160 wallpaper over a 24-megapixel photo: the full render and the render of the
# next day (bench/render_bench, in the process), the full render at half the photo's and the monitor's pixels
# (every cost in proportion gives 2.0), and vexa-tool render as a whole process writing BMP and PNG, with its
# peak memory (/usr/bin/time -v); each against vipsthumbnail resizing the same photo to the same size, in the
# same run (best of a few runs each).
#   VEXA_BENCH_RUNS      runs (and benchmark repetitions) per measurement, 5 by default
#   VEXA_BENCH_NO_BUILD  set: use build/release as it is (built elsewhere, e.g. under a shared build lock)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${VEXA_BENCH_RUNS:-5}

if [ -z "${VEXA_BENCH_NO_BUILD:-}" ]; then
  bash scripts/setup.sh
  # A release tree that is already there keeps its configuration (a new build type would rebuild it all).
  [ -f build/release/build.ninja ] || cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVEXA_BUILD_BENCH=ON >/dev/null
  cmake --build build/release --target render_bench vexa-tool
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VEXA_RESAMPLE_JPEG="$work/photo-6000x4000.jpg"
echo "load before: $(uptime | sed 's/.*load average/load average/')"
./build/release/bench/render_bench --benchmark_filter='BM_RenderFull|BM_RenderNextDay' \
  --benchmark_repetitions="$runs" --benchmark_format=csv 2>/dev/null >"$work/ours.csv"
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
ratio() { if [ -n "$1" ] && [ -n "$2" ]; then awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; else echo "-"; fi; }

# Peak resident memory of one run of a command, in megabytes.
peak_mb() {
  /usr/bin/time -v -o "$work/time.txt" "$@" >/dev/null 2>&1 || return 1
  awk -F: '/Maximum resident set size/ { printf "%.0f", $2 / 1024 }' "$work/time.txt"
}
have_time=""
[ -x /usr/bin/time ] && have_time=1 || echo "bench-render: /usr/bin/time missing (Debian package time), no memory figures" >&2

vips=""
vips_mb=""
vips_cmd=(vipsthumbnail "$VEXA_RESAMPLE_JPEG" --size "3840x2160!" -o "$work/vips.v")
if command -v vipsthumbnail >/dev/null; then
  vips=$(best_of "${vips_cmd[@]}") || vips=""
  [ -z "$have_time" ] || vips_mb=$(peak_mb "${vips_cmd[@]}") || vips_mb=""
else
  echo "bench-render: vipsthumbnail not installed (Debian package libvips-tools), skipped" >&2
fi
full=$(ours BM_RenderFull)
half=$(ours BM_RenderFullHalf)
next=$(ours BM_RenderNextDay)
tool() { ./build/release/bin/vexa-tool render --size 3840x2160 --image "$VEXA_RESAMPLE_JPEG" --date 2026-12-13 \
  --out "$work/wall.$1"; }
bmp=$(best_of tool bmp)
png=$(best_of tool png)
bmp_mb=""
png_mb=""
if [ -n "$have_time" ]; then
  bmp_mb=$(peak_mb ./build/release/bin/vexa-tool render --size 3840x2160 --image "$VEXA_RESAMPLE_JPEG" \
    --date 2026-12-13 --out "$work/wall.bmp") || bmp_mb=""
  png_mb=$(peak_mb ./build/release/bin/vexa-tool render --size 3840x2160 --image "$VEXA_RESAMPLE_JPEG" \
    --date 2026-12-13 --out "$work/wall.png") || png_mb=""
fi

printf '\nIn the process (3840 x 2160)\n%-26s %10s %12s %8s\n' "" "ours ms" "vips ms" "ratio"
printf '%-26s %10s %12s %8s\n' "full render" "$full" "${vips:--}" "$(ratio "$full" "$vips")"
printf '%-26s %10s %12s %8s\n' "next day" "$next" "" "$(ratio "$next" "$full") of full"
printf '%-26s %10s %12s %8s\n' "full, half the pixels" "$half" "" "$(ratio "$full" "$half") (full / half)"
printf '\nWhole processes\n%-26s %10s %12s %8s %10s %10s %8s\n' "" "ours ms" "vips ms" "ratio" "ours MB" "vips MB" \
  "ratio"
printf '%-26s %10s %12s %8s %10s %10s %8s\n' "vexa-tool render (BMP)" "$bmp" "${vips:--}" "$(ratio "$bmp" "$vips")" \
  "${bmp_mb:--}" "${vips_mb:--}" "$(ratio "$bmp_mb" "$vips_mb")"
printf '%-26s %10s %12s %8s %10s %10s %8s\n' "vexa-tool render (PNG)" "$png" "${vips:--}" "$(ratio "$png" "$vips")" \
  "${png_mb:--}" "${vips_mb:--}" "$(ratio "$png_mb" "$vips_mb")"
echo "load after: $(uptime | sed 's/.*load average/load average/')"

#!/usr/bin/env bash
# Times scaling a 24-megapixel photo (6000 × 4000 JPEG) to 3840 × 2160 and 1920 × 1080: our decoder and
# resampler (bench/resample_bench, release build) against vipsthumbnail and ImageMagick on the same file, each
# the best of a few runs, and prints our time as a ratio to each (below 1: we are faster).
# Ours is timed in the process; the others as whole programs, start-up and writing an uncompressed result
# (vips format, ImageMagick's null sink) included. All use a Lanczos filter of radius 3.
#   VEXA_BENCH_RUNS  runs (and benchmark repetitions) per measurement, 5 by default
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${VEXA_BENCH_RUNS:-5}
sizes=(3840x2160 1920x1080)

bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_BUILD_TESTS=OFF \
  -DVEXA_BUILD_BENCH=ON >/dev/null
cmake --build build/release --target resample_bench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jpeg="$work/photo-6000x4000.jpg"
echo "load before: $(uptime | sed 's/.*load average/load average/')"

# Ours; the benchmark writes the JPEG on its first start.
export VEXA_RESAMPLE_JPEG="$jpeg"
./build/release/bench/resample_bench --benchmark_filter='BM_DecodeFull|BM_DecodeForSize' \
  --benchmark_repetitions="$runs" --benchmark_format=csv 2>/dev/null >"$work/ours.csv"
# Best repetition of a benchmark, in milliseconds.
ours() {
  awk -F, -v name="\"$1/real_time\"" '$1 == name { if (best == "" || $3 < best) best = $3 } END { printf "%.0f", best }' \
    "$work/ours.csv"
}

# Best wall time of a command over the runs, in milliseconds.
best_of() {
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

vips=""
if command -v vipsthumbnail >/dev/null; then
  vips=vipsthumbnail
else
  echo "bench-resample: vipsthumbnail not installed (Debian package libvips-tools), skipped" >&2
fi
magick=""
for c in magick convert-im6.q16 /usr/bin/convert convert; do
  if command -v "$c" >/dev/null && "$c" -version 2>/dev/null | grep -q ImageMagick; then
    magick=$c
    break
  fi
done
[ -n "$magick" ] || echo "bench-resample: ImageMagick not installed (Debian package imagemagick), skipped" >&2

ratio() {  # ours, peer
  if [ -n "$2" ]; then awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; else echo "-"; fi
}

printf '\n%-12s %10s %12s %8s %12s %8s\n' "target" "ours ms" "vips ms" "ratio" "magick ms" "ratio"
for size in "${sizes[@]}"; do
  w=${size%x*}
  h=${size#*x}
  mine=$(ours "BM_DecodeForSize/$w/$h")
  v=""
  m=""
  [ -z "$vips" ] || v=$(best_of "$vips" "$jpeg" --size "${size}!" -o "$work/vips.v") || v=""
  [ -z "$magick" ] || m=$(best_of "$magick" "$jpeg" -filter Lanczos -resize "${size}!" null:) || m=""
  printf '%-12s %10s %12s %8s %12s %8s\n' "$size" "$mine" "${v:--}" "$(ratio "$mine" "$v")" "${m:--}" \
    "$(ratio "$mine" "$m")"
done
printf '%-12s %10s\n' "full decode" "$(ours BM_DecodeFull)"
echo "load after: $(uptime | sed 's/.*load average/load average/')"

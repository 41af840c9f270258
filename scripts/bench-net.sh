#!/usr/bin/env bash
# The download engine fetching a 200 MB photo pack from the content server on this machine
# ("vexa-tool serve"), next to the curl program fetching the same file from the same server in the same run.
# Both write the file to disk; the engine also asks for the size first, checks the pack and renames it into
# place.
#   VEXA_BENCH_RUNS  downloads per client (the best counts), 3 by default
#   VEXA_BENCH_MB    size of the pack in megabytes, 200 by default
#   VEXA_BENCH_NO_BUILD=1  use build/release as it is built
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${VEXA_BENCH_RUNS:-3}
mb=${VEXA_BENCH_MB:-200}

if [ "${VEXA_BENCH_NO_BUILD:-0}" != 1 ]; then
  bash scripts/setup.sh
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_BUILD_TESTS=OFF \
    -DVEXA_BUILD_BENCH=ON >/dev/null
  cmake --build build/release --target net_bench vexa-tool
fi

work=$(mktemp -d)
server=
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/content/packs" "$work/data/Pictures"
./build/release/bench/net_bench --make-pack "$work/content/packs/big.wfp" "$mb"
size=$(stat -c %s "$work/content/packs/big.wfp")

./build/release/bin/vexa-tool serve "$work/content" --listen 127.0.0.1:0 >"$work/serve.out" 2>/dev/null &
server=$!
for _ in $(seq 100); do grep -q '^listening on ' "$work/serve.out" 2>/dev/null && break; sleep 0.05; done
base=$(sed -n 's/^listening on //p' "$work/serve.out" | head -1)
url="$base/packs/big.wfp"

read -r bytes engine < <(./build/release/bench/net_bench "$url" "$work/data/Pictures/big.wfp" "$runs" 2>/dev/null)
cmp -s "$work/content/packs/big.wfp" "$work/data/Pictures/big.wfp" || { echo "the downloaded pack differs" >&2; exit 1; }

best=0
for _ in $(seq "$runs"); do
  rm -f "$work/curl.wfp"
  rate=$(curl -s -o "$work/curl.wfp" -w '%{speed_download}' "$url")
  best=$(awk -v a="$best" -v b="$rate" 'BEGIN { print (b > a) ? b : a }')
done
cmp -s "$work/content/packs/big.wfp" "$work/curl.wfp" || { echo "curl's copy differs" >&2; exit 1; }
curl_rate=$(awk -v r="$best" 'BEGIN { printf "%.1f", r / 1e6 }')

echo "pack: $((size / 1000000)) MB from $base (best of $runs)"
echo "Vexa download engine: ${engine} MB/s"
echo "curl:                 ${curl_rate} MB/s ($(awk -v a="$engine" -v b="$curl_rate" 'BEGIN { printf "%.2f", a / b }') of curl's rate for Vexa)"

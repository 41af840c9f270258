#!/usr/bin/env bash
# The content server ("vexa-tool serve") on 127.0.0.1 under load from bench/serve_bench: small requests from
# many clients, a burst of connections at once, large packs downloaded in parallel (as files and through
# ffoto.cgi), and a normal request next to slow and non-reading clients. Each line gives the requests per
# second, the slowest answer and the peak resident memory (VmHWM) of a server started for that part alone.
# Everything stops by itself: each part is bounded in clients and seconds.
#   VEXA_BENCH_SECONDS  seconds of each timed part, 10 by default
#   VEXA_BENCH_MB       size of the large pack in megabytes, 150 by default
#   VEXA_BENCH_BUILD    the build folder, build/release by default
#   VEXA_BENCH_TOOL     the vexa-tool program to measure, the build folder's by default
#   VEXA_BENCH_NO_BUILD=1  use the build folder as it is built
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${VEXA_BENCH_SECONDS:-10}
mb=${VEXA_BENCH_MB:-150}
build=${VEXA_BENCH_BUILD:-build/release}
tool=${VEXA_BENCH_TOOL:-$build/bin/vexa-tool}

if [ "${VEXA_BENCH_NO_BUILD:-0}" != 1 ]; then
  bash scripts/setup.sh
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_BUILD_TESTS=OFF \
    -DVEXA_BUILD_BENCH=ON >/dev/null
  cmake --build build/release --target serve_bench net_bench vexa-tool
fi
load="$build/bench/serve_bench"

work=$(mktemp -d)
server=
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/content/packs" "$work/content/editions"
"$build/bench/net_bench" --make-pack "$work/content/packs/big.wfp" "$mb"
"$tool" pack create "$work/content/packs/small.wfp" --generated 2 --title Small >/dev/null

start() {
  "$tool" serve "$work/content" --listen 127.0.0.1:0 >"$work/serve.out" 2>/dev/null &
  server=$!
  for _ in $(seq 100); do grep -q '^listening on ' "$work/serve.out" 2>/dev/null && break; sleep 0.05; done
  base=$(sed -n 's/^listening on //p' "$work/serve.out" | head -1)
  [ -n "$base" ] || { echo "the server did not start" >&2; exit 1; }
}
stop() { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; server=; }
part() {  # part NAME serve_bench-ARGUMENTS…: on a server of its own, so that its peak memory is this part's
  local name=$1 figures peak
  shift
  start
  figures=$("$load" "${base#http://}" "$@")
  kill -0 "$server" 2>/dev/null || { echo "the server ended during: $name" >&2; server=; exit 1; }
  peak=$(awk '/^VmHWM:/ { printf "%.0f", $2 / 1024 }' "/proc/$server/status")
  stop
  printf '%-40s %s peak_mb=%s\n' "$name" "$figures" "$peak"
}

echo "server: $tool, large pack $(($(stat -c %s "$work/content/packs/big.wfp") / 1000000)) MB"
start
idle=$(awk '/^VmHWM:/ { printf "%.0f", $2 / 1024 }' "/proc/$server/status")
stop
printf '%-40s peak_mb=%s\n' "started, no requests" "$idle"
part "catalogue, 50 clients" requests 50 "$seconds" /cgi-bin/vexa/fototoc.cgi "app=vexa"
part "small pack file, 50 clients" requests 50 "$seconds" /packs/small.wfp
part "200 connections at once" burst 200 /packs/small.wfp
part "large pack file, 1 client" requests 1 "$seconds" /packs/big.wfp
part "large pack file, 6 clients" requests 6 "$seconds" /packs/big.wfp
part "large pack by ffoto.cgi, 1 client" requests 1 "$seconds" /cgi-bin/vexa/ffoto.cgi "idw=big"
part "large pack by ffoto.cgi, 6 clients" requests 6 "$seconds" /cgi-bin/vexa/ffoto.cgi "idw=big"
part "next to 8 slow header senders" slow-headers 8 /packs/small.wfp
part "next to 20 clients that do not read" no-read 20 /packs/big.wfp /packs/small.wfp

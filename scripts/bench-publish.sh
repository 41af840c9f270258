#!/usr/bin/env bash
# The same content served two ways on 127.0.0.1, under the same load from wrk: by the content server
# ("vexa-tool serve") and by Debian's nginx serving the export of "vexa-tool publish". Each line gives the
# requests per second, the slowest answer and the peak resident memory (VmHWM; nginx's master and workers
# together) of a server started for that part alone. Every part is bounded in clients and seconds.
#   VEXA_BENCH_SECONDS  seconds of each part, 10 by default
#   VEXA_BENCH_BUILD    the build folder, build/release by default
#   VEXA_BENCH_NO_BUILD=1  use the build folder as it is built
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${VEXA_BENCH_SECONDS:-10}
build=${VEXA_BENCH_BUILD:-build/release}
tool=$build/bin/vexa-tool

if [ "${VEXA_BENCH_NO_BUILD:-0}" != 1 ]; then
  bash scripts/setup.sh
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_BUILD_TESTS=OFF \
    -DVEXA_BUILD_BENCH=ON >/dev/null
  cmake --build build/release --target vexa-tool vexa_demo_pack
fi

work=$(mktemp -d)
chmod 755 "$work"  # nginx's workers run as another user when it is started as root
tool=$(realpath "$tool")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
"$tool" serve --demo-content content >/dev/null
"$tool" pack create content/packs/small.wfp --generated 2 --title Small >/dev/null
large=$(basename "$(ls content/packs/*.wfp | grep -v small.wfp | head -1)")
port=$((20000 + RANDOM % 40000))
"$tool" publish content export --base-url "http://127.0.0.1:$port" >/dev/null
cat >post.lua <<'EOF'
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
wrk.body = os.getenv("VEXA_FORM")
EOF
mkdir -p ng
cat >ng/nginx.conf <<EOF
load_module /usr/lib/nginx/modules/ngx_http_js_module.so;
daemon off;
pid $work/ng/nginx.pid;
error_log $work/ng/error.log;
worker_processes auto;
events { worker_connections 1024; }
http {
    access_log off;
    sendfile on;
    client_body_temp_path $work/ng/body;
    proxy_temp_path $work/ng/proxy;
    fastcgi_temp_path $work/ng/fastcgi;
    uwsgi_temp_path $work/ng/uwsgi;
    scgi_temp_path $work/ng/scgi;
    include $work/export/nginx-vexa.conf;
}
EOF

server=
start() {  # start serve|nginx: one server, listening on $port
  if [ "$1" = serve ]; then
    "$tool" serve content --listen "127.0.0.1:$port" >/dev/null 2>&1 &
  else
    nginx -p "$work/ng" -c "$work/ng/nginx.conf" 2>>ng/error.log &
  fi
  server=$!
  pids+=("$server")
  for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$port/" && return 0; sleep 0.05; done
  echo "$1 did not start" >&2
  exit 1
}
peak() {  # the peak resident memory of the server and its children, in MB
  local total=0 p
  for p in $server $(pgrep -P "$server" || true); do
    total=$((total + $(awk '/^VmHWM:/ { print $2 }' "/proc/$p/status")))
  done
  echo $((total / 1024))
}
stop() { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; server=; }
part() {  # part SERVER NAME CLIENTS PATH [FORM]
  local kind=$1 name=$2 clients=$3 path=$4 form=${5-} out rps slowest
  start "$kind"
  if [ -n "$form" ]; then
    out=$(VEXA_FORM=$form wrk -t2 -c"$clients" -d"${seconds}s" --timeout 30s -s post.lua "http://127.0.0.1:$port$path")
  else
    out=$(wrk -t2 -c"$clients" -d"${seconds}s" --timeout 30s "http://127.0.0.1:$port$path")
  fi
  rps=$(awk '/^Requests\/sec:/ { printf "%.0f", $2 }' <<<"$out")
  slowest=$(awk '$1 == "Latency" { print $4 }' <<<"$out")
  errors=$(awk '/Non-2xx|Socket errors/ { $1 = $1; print }' <<<"$out" | tr '\n' ' ')
  printf '%-6s %-38s requests_per_s=%-7s slowest=%-8s peak_mb=%s %s\n' "$kind" "$name" "$rps" "$slowest" \
    "$(peak)" "$errors"
  stop
}

echo "content: the demo pack ($large, $(($(stat -c %s "content/packs/$large") / 1000)) kB) and a small one;" \
  "$(nproc) cores; load by wrk, ${seconds} s per part"
for kind in serve nginx; do
  part $kind "catalogue (fototoc.cgi), 50 clients" 50 /cgi-bin/vexa/fototoc.cgi "app=vexa&ver=1.0&lg=0409"
  part $kind "edition lists (ffoto.cgi), 50 clients" 50 /cgi-bin/vexa/ffoto.cgi "edids=demo%3Bother"
  part $kind "small pack file, 50 clients" 50 /packs/small.wfp
  part $kind "demo pack file, 6 clients" 6 "/packs/$large"
  part $kind "demo pack by ffoto.cgi, 6 clients" 6 /cgi-bin/vexa/ffoto.cgi "idw=${large%.wfp}"
done

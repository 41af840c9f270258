#!/usr/bin/env bash
# A published export served by Debian's nginx on 127.0.0.1 answers every request with the bytes the content
# server sends for the same folder, and Vexa's own download flows work against it unchanged.
#   publish_nginx.sh VEXA-TOOL
set -u
tool=$1
fail() {
  echo "FAIL: $*"
  [ -f "$work/ng/error.log" ] && tail -5 "$work/ng/error.log"
  exit 1
}
command -v nginx >/dev/null || fail "nginx is not installed (scripts/setup.sh installs it)"
module=/usr/lib/nginx/modules/ngx_http_js_module.so
[ -f "$module" ] || fail "nginx's JavaScript module is not installed (libnginx-mod-http-js)"

work=$(mktemp -d)
chmod 755 "$work"  # nginx's workers run as another user when it is started as root
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 1

"$tool" serve --demo-content content >/dev/null || fail "no demo content"
mkdir -p content/editions/second content/editions/empty
cp content/packs/*.wfp content/editions/second/
printf 'caption: Second edition\nedition: 7\n' >content/editions/second.txt
pack=$(basename content/packs/*.wfp)
name=${pack%.wfp}

# The content server on a free port.
"$tool" serve content --listen 127.0.0.1:0 >serve.out 2>serve.log &
pids+=($!)
for _ in $(seq 50); do grep -q listening serve.out 2>/dev/null && break; sleep 0.1; done
serve=$(sed -n 's/^listening on //p' serve.out)
[ -n "$serve" ] || fail "the content server did not start"

# nginx on a free port with the export made for its address.
start_nginx() {
  mkdir -p ng
  cat >ng/nginx.conf <<EOF
load_module $module;
daemon off;
pid $work/ng/nginx.pid;
error_log $work/ng/error.log;
worker_processes 1;
events { worker_connections 256; }
http {
    access_log off;
    client_body_temp_path $work/ng/body;
    proxy_temp_path $work/ng/proxy;
    fastcgi_temp_path $work/ng/fastcgi;
    uwsgi_temp_path $work/ng/uwsgi;
    scgi_temp_path $work/ng/scgi;
    include $work/out/nginx-vexa.conf;
}
EOF
  nginx -p "$work/ng" -c "$work/ng/nginx.conf" 2>>ng/error.log &
  nginx_pid=$!
  for _ in $(seq 50); do
    curl -s -o /dev/null "http://127.0.0.1:$port/" && return 0
    kill -0 "$nginx_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
for attempt in 1 2 3 4 5; do
  port=$((20000 + RANDOM % 40000))
  base=http://127.0.0.1:$port
  "$tool" publish content out --base-url "$base" >publish.log || fail "publish: $(cat publish.log)"
  if start_nginx; then break; fi
  [ "$attempt" = 5 ] && fail "nginx did not start"
done
pids+=("$nginx_pid")
# The export counts its pack files and its ads' part files apart.
packs=$(find out -name '*.wfp' | wc -l)
ads=$(find out -name '*.part' | wc -l)
[ "$ads" -gt 0 ] || fail "the export holds no ad part file"
grep -Eq ": $packs pack files?, $ads ad files?, " publish.log || fail "publish counts wrongly ($packs packs, $ads ads): $(cat publish.log)"

# Every script with forms of every kind: the same bytes from both (the content server reached under nginx's
# address, which its answers name).
forms=("" "test=test" "test=TEST" "edids=demo" "edids=second%3Bdemo" "edids=+second+;%0Ademo;demo;none"
  "edids=" "idw=$name" "idw=nope" "idw=" "idw=%zz&edids=demo" "idw=$name&idw=nope" "ed%69ds=second"
  "app=vexa&cgi=fototoc&ver=1.0&ratio=16x9&lg=0409" "timestamp=timestamp" "capabilities=1&app=vexa&ids=xx"
  "timestamp=TIMESTAMP")
checked=0
for script in servers fototoc fotoeditions ffoto adv; do
  for form in "${forms[@]}"; do
    curl -s -d "$form" "$base/cgi-bin/vexa/$script.cgi" >a || fail "nginx: $script [$form]"
    curl -s -H "Host: 127.0.0.1:$port" -d "$form" "$serve/cgi-bin/vexa/$script.cgi" >b || fail "serve: $script [$form]"
    cmp -s a b || fail "$script.cgi with [$form]: nginx answers $(wc -c <a) bytes, the content server $(wc -c <b)"
    checked=$((checked + 1))
  done
done

# Downloads and refusals: status codes and bytes.
status() { curl -s -o "${2:-/dev/null}" -w "%{http_code}" "${@:3}" "$1"; }
[ "$(status "$base/packs/$pack" whole)" = 200 ] && cmp -s whole "content/packs/$pack" || fail "the pack download"
[ "$(status "$base/editions/second/$pack" ed)" = 200 ] && cmp -s ed "content/packs/$pack" || fail "an edition's pack"
[ "$(status "$base/packs/$pack" part -H "Range: bytes=100-199")" = 206 ] || fail "a range is not answered with 206"
cmp -s part <(tail -c +101 "content/packs/$pack" | head -c 100) || fail "the range holds other bytes"
[ "$(status "$base/packs/$pack" /dev/null -H "Range: bytes=999999999-")" = 416 ] || fail "a range beyond the end"
for path in /packs/none.wfp /packs/ /editions/empty/ /vexa-answers/servers /cgi-bin/vexa/other.cgi /etc/passwd; do
  [ "$(status "$base$path" /dev/null -d x)" = 404 ] || fail "POST $path is not 404"
  [ "$(status "$base$path")" = 404 ] || fail "GET $path is not 404"
done
[ "$(status "$base/cgi-bin/vexa/fototoc.cgi")" = 404 ] || fail "a script read with GET"
# The demo ad's part file.
[ "$(status "$base/ads/Desktop1/vexa.part" adn)" = 200 ] && [ "$(status "$serve/ads/Desktop1/vexa.part" ads)" = 200 ] &&
  cmp -s adn ads || fail "the ad's part file"
[ "$(status "$base/ads/Desktop1/none.part")" = 404 ] || fail "a part of no ad"

# The client's own flows against nginx.
"$tool" net toc --server "$base" --data data >toc.json || fail "net toc"
grep -q "\"url\": \"$base/packs/$pack\"" toc.json || fail "the catalogue does not offer the pack at nginx's address"
"$tool" net download --server "$base" --data data --all >download.json 2>&1 || fail "net download --all: $(cat download.json)"
cmp -s "data/Pictures/$pack" "content/packs/$pack" || fail "the downloaded pack differs"
"$tool" net editions --server "$base" --data data --subscribe second >editions.json || fail "net editions"
grep -q '"second"' editions.json && [ -f data/Editions/second.toc ] || fail "the editions catalogue"

# Publishing again replaces the export in one step; a folder that is no export is never written over.
# A reader of the export meanwhile always finds its site.
(while [ ! -e stop ]; do [ -e out/nginx-vexa.conf ] || touch missed; done) &
reader=$!
"$tool" publish content out --base-url "$base" >/dev/null || fail "publishing again"
touch stop
wait "$reader"
[ -e missed ] && fail "the export was gone for a moment while it was replaced"
[ "$(status "$base/packs/$pack")" = 200 ] || fail "the export after publishing again"
ls -d out.* 2>/dev/null && fail "publishing left folders beside the export"
mkdir other && echo keep >other/file
"$tool" publish content other --base-url "$base" >/dev/null 2>err
[ $? = 1 ] && [ "$(cat other/file)" = keep ] || fail "a folder that is no export was written to"
"$tool" publish content new >/dev/null 2>err
[ $? = 2 ] && grep -q -- --base-url err || fail "publishing without an address is not refused"
echo "nginx and the content server agree on $checked answers; downloads, ranges, refusals and the client flows work"

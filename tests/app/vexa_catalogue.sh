#!/usr/bin/env bash
# The running vexa and the content server ("vexa-tool serve --demo-content" on 127.0.0.1): while the settings
# name only the placeholder servers nothing is fetched; once they name the server, "vexa --command
# check_updates" fetches the catalogue (the settings keep the day of the visit) and "vexa --command editions"
# stores the editions catalogue in the data folder's Editions. Runs without a display.
set -u
vexa=$1 tool=$2
fail() { echo "FAIL: $*"; exit 1; }

sandbox=$(mktemp -d)
pid= serve=
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; [ -n "$serve" ] && kill $serve 2>/dev/null; rm -rf "$sandbox"' EXIT
export HOME=$sandbox XDG_CONFIG_HOME=$sandbox/config XDG_DATA_HOME=$sandbox/data XDG_RUNTIME_DIR=$sandbox/run TMPDIR=$sandbox/tmp
mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$TMPDIR"
unset DISPLAY WAYLAND_DISPLAY
data=$XDG_DATA_HOME/Tarvel/Desktop

# The settings' XML, and the same with every server list pointing at BASE.
ini_text() { python3 -c 'import sys,zlib; sys.stdout.write(zlib.decompress(open(sys.argv[1],"rb").read()).decode())' "$data/vexa.ini"; }
point_at() {
  python3 - "$data/vexa.ini" "$1" <<'PY'
import re, sys, zlib
path, base = sys.argv[1], sys.argv[2]
xml = zlib.decompress(open(path, "rb").read()).decode()
xml = re.sub(r'<p name="Domain">[^<]*</p>', '<p name="Domain">%s</p>' % base, xml)
open(path + ".new", "wb").write(zlib.compress(xml.encode()))
PY
  mv "$data/vexa.ini.new" "$data/vexa.ini"
}

"$tool" serve --demo-content "$sandbox/content" >/dev/null || fail "no demo content"
"$tool" serve "$sandbox/content" --listen 127.0.0.1:0 >"$sandbox/serve.out" 2>"$sandbox/serve.log" & serve=$!
for _ in $(seq 50); do grep -q "listening on" "$sandbox/serve.out" && break; sleep 0.1; done
base=$(sed -n 's/^listening on //p' "$sandbox/serve.out")
[ -n "$base" ] || fail "vexa-tool serve did not start: $(cat "$sandbox/serve.log")"

"$vexa" --once >/dev/null 2>&1 || fail "vexa --once"
start() {
  : >"$sandbox/out"
  "$vexa" >"$sandbox/out" 2>&1 & pid=$!
  for _ in $(seq 100); do grep -q "wallpaper written" "$sandbox/out" && break; sleep 0.1; done
  grep -q "wallpaper written" "$sandbox/out" || fail "vexa did not start: $(cat "$sandbox/out")"
}
stop() {
  "$vexa" --quit || fail "--quit"
  for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  wait $pid || fail "vexa ended with $?"
  pid=
}

# The placeholders only: the check and the editions ask no one (the server hears nothing).
start
"$vexa" --command check_updates || fail "check_updates exited with $?"
"$vexa" --command editions || fail "editions exited with $?"
sleep 1
stop
[ -s "$sandbox/serve.log" ] && grep -q "POST" "$sandbox/serve.log" && fail "the server was asked: $(cat "$sandbox/serve.log")"
[ -e "$data/Editions" ] && fail "editions were stored without a server"
ini_text | grep -q '<p name="LastUpdatesDate">' && fail "a visit was recorded without a server"

# The settings name the server.
point_at "$base"
start
"$vexa" --command check_updates || fail "check_updates exited with $?"
for _ in $(seq 100); do ini_text | grep -q '<p name="LastUpdatesDate">' && break; sleep 0.1; done
ini_text | grep -q '<p name="LastUpdatesDate">' || fail "the catalogue was not fetched: $(cat "$sandbox/out")"
# Its only pack came with the program: nothing new, said on the standard error (no box waits without a
# display).
grep -qx "vexa: No new content is available." "$sandbox/out" || fail "nothing new was not said: $(cat "$sandbox/out")"
for _ in $(seq 100); do [ -s "$data/Editions/demo.toc" ] && break; sleep 0.1; done
[ -s "$data/Editions/demo.toc" ] || fail "the edition test did not store the editions: $(ls -la "$data")"
rm -r "$data/Editions"
"$vexa" --command editions || fail "editions exited with $?"
for _ in $(seq 100); do [ -s "$data/Editions/demo.toc" ] && break; sleep 0.1; done
[ -s "$data/Editions/demo.toc" ] || fail "--command editions did not store the editions"
ini_text | grep -q 'vexa.example' && fail "the placeholders came back"
stop
echo "1 passed, 0 failed"

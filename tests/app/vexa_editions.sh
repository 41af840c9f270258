#!/usr/bin/env bash
# The editions page in a real session (Xvfb, openbox, trayer) against the content server ("vexa-tool serve
# --demo-content" on 127.0.0.1, with one more pack the program does not have), driven through the
# accessibility bus (at-spi2): the settings window opened from the tray menu, its Editions tab chosen, Check
# Now, the new pack downloaded with its progress; it lands in the data folder's Pictures and is listed on the
# Photo Images page without a restart. With a folder given, pictures of both pages are kept there.
# Usage: vexa_editions.sh VEXA VEXA-TOOL [SCREENSHOT-FOLDER]
set -u
vexa=$1 tool=$2
shots=${3:-}
here=$(dirname "$0")
source "$here/tray-session.sh"
session_requires Xvfb openbox trayer xdotool dbus-daemon import python3
session_requires_atspi
session_start 1280x800
data=$XDG_DATA_HOME/Tarvel/Desktop

# The content: the demo content and a pack of generated pictures in the catalogue's photo group.
"$tool" serve --demo-content "$sandbox/content" >/dev/null || fail "no demo content"
"$tool" pack create "$sandbox/content/packs/Lakes.wfp" --title Lakes --id test-lakes --generated 3 >/dev/null 2>&1 ||
  fail "no Lakes pack"
printf 'caption: Lakes photos\ndescription: Three generated pictures.\ngroup: Photos\n' \
  >"$sandbox/content/catalogue/Lakes.txt"
"$tool" serve "$sandbox/content" --listen 127.0.0.1:0 >"$sandbox/serve.out" 2>"$sandbox/serve.log" &
pids+=($!)
for _ in $(seq 50); do grep -q "listening on" "$sandbox/serve.out" && break; sleep 0.1; done
base=$(sed -n 's/^listening on //p' "$sandbox/serve.out")
[ -n "$base" ] || fail "vexa-tool serve did not start: $(cat "$sandbox/serve.log")"

# The settings name the server.
"$vexa" --once --desktop headless >/dev/null 2>&1 || fail "vexa --once"
python3 - "$data/vexa.ini" "$base" <<'PY' || fail "the settings cannot be pointed at the server"
import re, sys, zlib
path, base = sys.argv[1], sys.argv[2]
xml = zlib.decompress(open(path, "rb").read()).decode()
xml = re.sub(r'<p name="Domain">[^<]*</p>', '<p name="Domain">%s</p>' % base, xml)
open(path, "wb").write(zlib.compress(xml.encode()))
PY

dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$sandbox/bus" 4>"$sandbox/bus.pid"
export DBUS_SESSION_BUS_ADDRESS=$(cat "$sandbox/bus")
pids+=("$(cat "$sandbox/bus.pid")")
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$sandbox/atspi.log" 2>&1 &
pids+=($!)
sleep 1
export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
session_start_vexa "$vexa" --desktop x11
for _ in $(seq 150); do grep -q "wallpaper written" "$sandbox/out" && break; sleep 0.1; done
grep -q "wallpaper written" "$sandbox/out" || fail "no wallpaper: $(cat "$sandbox/err")"

open_settings_window

$py "$here/vexa_editions_atspi.py" "Vexa Settings" "Lakes photos" "Lakes" "$shots" >"$sandbox/atspi.out" 2>&1 ||
  fail "$(cat "$sandbox/atspi.out") $(cat "$sandbox/err")"
cat "$sandbox/atspi.out"
[ -s "$data/Pictures/Lakes.wfp" ] || fail "the pack is not in the data folder's Pictures: $(ls -la "$data/Pictures" 2>&1)"
kill -0 $vexa_pid 2>/dev/null || fail "vexa ended: $(cat "$sandbox/err")"

open_menu || fail "the menu did not open for Exit"
xdotool key Up Return
for _ in $(seq 100); do kill -0 $vexa_pid 2>/dev/null || break; sleep 0.1; done
kill -0 $vexa_pid 2>/dev/null && fail "vexa did not end after Exit"
echo "the editions page downloads a pack from the content server, and the photo page lists it at once"

#!/usr/bin/env bash
# The ads end to end, in a real session (Xvfb, openbox, trayer) against the content server ("vexa-tool serve
# --demo-content" on 127.0.0.1): once the settings name the server, "vexa --command refresh_ads" fetches the
# demo ad, it appears in its place on the wallpaper as a clickable area leading to its address, a click on it
# opens that address through the desktop's opener (a stand-in "xdg-open" records it), the photo information
# shows an ad of its own beside it (clicked the same way), so does the photo thumbnail window above it, and once the server's
# folder no longer holds it the next refresh takes it off the wallpaper (the picture is again the one without
# ads).
# Usage: vexa_ads.sh VEXA VEXA-TOOL
set -u
vexa=$1 tool=$2
source "$(dirname "$0")/tray-session.sh"
session_requires Xvfb openbox trayer xdotool xwininfo xprop python3 cmp
session_start 1280x800
data=$XDG_DATA_HOME/Tarvel/Desktop

"$tool" serve --demo-content "$sandbox/content" >/dev/null || fail "no demo content"
# And one for the float beside the photo information.
mkdir -p "$sandbox/content/ads/InfoFloat"
cp "$sandbox/content/ads/Desktop1/vexa.png" "$sandbox/content/ads/InfoFloat/packs.png"
printf 'link: https://127.0.0.1/vexa-info-ad\nhint: Photo packs for Vexa\n' >"$sandbox/content/ads/InfoFloat/packs.txt"
"$tool" serve "$sandbox/content" --listen 127.0.0.1:0 >"$sandbox/serve.out" 2>"$sandbox/serve.log" &
pids+=($!)
for _ in $(seq 50); do grep -q "listening on" "$sandbox/serve.out" && break; sleep 0.1; done
base=$(sed -n 's/^listening on //p' "$sandbox/serve.out")
[ -n "$base" ] || fail "vexa-tool serve did not start: $(cat "$sandbox/serve.log")"

stop_vexa() {
  "$vexa" --quit || fail "--quit"
  for _ in $(seq 100); do kill -0 "$vexa_pid" 2>/dev/null || break; sleep 0.1; done
  wait "$vexa_pid" 2>/dev/null
}
# The number of lines of the program's output, and whether the lists of areas after line $1 name the ad
# (none listed yet: "none").
lines() { wc -l <"$sandbox/out"; }
ad_listed_after() {
  tail -n +"$(($1 + 1))" "$sandbox/out" | grep -q "vexa: area 0 " || { echo none; return; }
  tail -n +"$(($1 + 1))" "$sandbox/out" | grep -q "127.0.0.1/vexa-demo-ad" && echo yes || echo no
}
# The area of the ad on monitor 0 ("X Y" of its centre), from the last list of areas.
ad_centre() {
  grep "vexa: area 0 " "$sandbox/out" | grep -i "127.0.0.1/vexa-demo-ad" | tail -1 |
    grep -o -- '-\?[0-9]\+,-\?[0-9]\+,-\?[0-9]\+,-\?[0-9]\+' | tail -1 |
    awk '{ split($1, r, ","); printf "%d %d\n", (r[1] + r[3]) / 2, (r[2] + r[4]) / 2 }'
}

# A first run writes the settings; then every server list names the server.
session_start_vexa "$vexa" --desktop x11
for _ in $(seq 100); do grep -q "wallpaper written" "$sandbox/out" && break; sleep 0.1; done
stop_vexa
python3 - "$data/vexa.ini" "$base" <<'PY' || fail "the settings file cannot be edited"
import re, sys, zlib
path, base = sys.argv[1], sys.argv[2]
xml = zlib.decompress(open(path, "rb").read()).decode()
xml = re.sub(r'<p name="Domain">[^<]*</p>', '<p name="Domain">%s</p>' % base, xml)
open(path, "wb").write(zlib.compress(xml.encode()))
PY

# The desktop's opener: a stand-in first on the path records what it is asked to open.
mkdir -p "$sandbox/bin"
cat >"$sandbox/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$1" >>"$sandbox/opened"
EOF
chmod +x "$sandbox/bin/xdg-open"
export PATH=$sandbox/bin:$PATH

VEXA_LIST_AREAS=1 session_start_vexa "$vexa" --desktop x11
for _ in $(seq 100); do grep -q "wallpaper written" "$sandbox/out" && break; sleep 0.1; done
sleep 1
cp "$data/0.bmp" "$sandbox/without.bmp" || fail "no wallpaper: $(ls "$data")"
grep -q "127.0.0.1/vexa-demo-ad" "$sandbox/out" && fail "an ad before any refresh"

# The refresh fetches the ad; the wallpaper shows it.
"$vexa" --command refresh_ads || fail "refresh_ads exited with $?"
for _ in $(seq 200); do [ -n "$(ad_centre)" ] && break; sleep 0.1; done
read -r x y <<<"$(ad_centre)"
[ -n "${x:-}" ] || fail "no ad on the wallpaper: $(grep -v 'vexa: area' "$sandbox/out"; tail -5 "$sandbox/err")"
for _ in $(seq 50); do cmp -s "$data/0.bmp" "$sandbox/without.bmp" || break; sleep 0.1; done
cmp -s "$data/0.bmp" "$sandbox/without.bmp" && fail "the wallpaper with the ad is the one without it"

# A click on the ad opens its page through the desktop's opener.
[ -e "$sandbox/opened" ] && fail "something was opened before the click: $(cat "$sandbox/opened")"
xdotool mousemove "$x" "$y" click 1
for _ in $(seq 50); do [ -s "$sandbox/opened" ] && break; sleep 0.1; done
[ -s "$sandbox/opened" ] || fail "a click on the ad at $x,$y opened nothing: $(tail -5 "$sandbox/err")"
[ "$(cat "$sandbox/opened")" = "http://127.0.0.1/vexa-demo-ad" ] ||
  fail "a click on the ad opened $(cat "$sandbox/opened")"

# The photo information (its desk control) opens with the float of its ads beside it: the banner, whose click
# opens its page too; both go when the box is closed.
read -r cx cy <<<"$(grep "vexa: area 0 copyright " "$sandbox/out" | tail -1 |
  grep -o -- '-\?[0-9]\+,-\?[0-9]\+,-\?[0-9]\+,-\?[0-9]\+' | tail -1 |
  awk '{ split($1, r, ","); printf "%d %d\n", (r[1] + r[3]) / 2, (r[2] + r[4]) / 2 }')"
[ -n "${cx:-}" ] || fail "no photo information control on the wallpaper"
float_window() {
  local w
  for w in $(xdotool search --onlyvisible --class vexa 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    if [ "$WIDTH" = 240 ] && [ "$HEIGHT" = 65 ]; then echo "$w $X $Y"; return 0; fi
  done
  return 1
}
xdotool mousemove "$cx" "$cy" click 1
for _ in $(seq 100); do float_window >/dev/null && break; sleep 0.1; done
read -r float fx fy <<<"$(float_window)"
[ -n "${float:-}" ] || fail "no ad beside the photo information: $(tail -5 "$sandbox/err")"
if [ -n "${VEXA_SCREENSHOTS:-}" ] && command -v import >/dev/null; then
  import -window root "$VEXA_SCREENSHOTS/info-float.png"
fi
: >"$sandbox/opened"
xdotool mousemove $((fx + 120)) $((fy + 32)) click 1
for _ in $(seq 50); do [ -s "$sandbox/opened" ] && break; sleep 0.1; done
[ "$(cat "$sandbox/opened")" = "https://127.0.0.1/vexa-info-ad" ] ||
  fail "a click on the float opened '$(cat "$sandbox/opened")'"
box=$(xdotool search --onlyvisible --name '^Vexa$' 2>/dev/null | while read -r w; do
  eval "$(xdotool getwindowgeometry --shell "$w")"
  [ "$WIDTH" != 240 ] && echo "$w"
done | head -1)
[ -n "$box" ] || fail "no photo information box"
xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
xdotool key Escape
for _ in $(seq 50); do float_window >/dev/null || break; sleep 0.1; done
float_window >/dev/null && fail "the float stayed after the box was closed"

# The photo thumbnail window ("photo", as its desk control raises it) opens with the float of the program's own
# ads ("UpdatedFloat", the demo's 300 x 50 banner) just above it, right edges level; a click on the banner opens
# its page, and the float goes with the window.
sized_window() {
  local w
  for w in $(xdotool search --onlyvisible --class vexa 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    if [ "$WIDTH" = "$1" ] && [ "$HEIGHT" = "$2" ]; then echo "$w $X $Y"; return 0; fi
  done
  return 1
}
"$vexa" --command photo --monitor 0 || fail "photo exited with $?"
for _ in $(seq 100); do sized_window 300 50 >/dev/null && break; sleep 0.1; done
read -r updated ux uy <<<"$(sized_window 300 50)"
[ -n "${updated:-}" ] || fail "no ad above the thumbnail window: $(tail -5 "$sandbox/err")"
# The thumbnail window: the program's other window of the float's title.
title=$(xdotool getwindowname "$updated")
thumbs=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | grep -vx "$updated" | head -1)
[ -n "$thumbs" ] || fail "no thumbnail window"
sleep 0.5  # framed by the window manager: the float has followed
read -r updated ux uy <<<"$(sized_window 300 50)"
# The window's frame: its client area (where xwininfo finds it on the root) and the frame's extents (left,
# right, top, bottom) from the window manager.
read -r X Y WIDTH <<<"$(xwininfo -id "$thumbs" |
  awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /^  Width/ {w=$NF} END {print x, y, w}')"
read -r el er et eb <<<"$(xprop -id "$thumbs" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')"
[ -n "${eb:-}" ] || fail "the thumbnail window has no frame extents"
[ $((ux + 300)) -eq $((X + WIDTH + er)) ] && [ $((uy + 50 + 4)) -eq $((Y - et)) ] ||
  fail "the float at $ux,$uy is not just above the thumbnail window at $X,$Y, $WIDTH wide (frame $el $er $et $eb)"
if [ -n "${VEXA_SCREENSHOTS:-}" ] && command -v import >/dev/null; then
  import -window root "$VEXA_SCREENSHOTS/updated-float.png"
fi
: >"$sandbox/opened"
xdotool mousemove $((ux + 150)) $((uy + 25)) click 1
for _ in $(seq 50); do [ -s "$sandbox/opened" ] && break; sleep 0.1; done
[ "$(cat "$sandbox/opened")" = "http://127.0.0.1/vexa-demo-packs" ] ||
  fail "a click on the float above the thumbnails opened '$(cat "$sandbox/opened")'"
xdotool windowactivate --sync "$thumbs" 2>/dev/null || xdotool windowfocus --sync "$thumbs"
xdotool key Escape
for _ in $(seq 50); do sized_window 300 50 >/dev/null || break; sleep 0.1; done
sized_window 300 50 >/dev/null && fail "the float stayed after the thumbnail window was closed"

# The server no longer has it: the next refresh takes it off.
rm -r "$sandbox/content/ads/Desktop1"
sleep 1.1  # the folder's newest change comes after the last refresh
from=$(lines)
"$vexa" --command refresh_ads || fail "refresh_ads exited with $?"
gone=
for _ in $(seq 200); do
  case $(ad_listed_after "$from") in
    no) gone=1; break ;;
    yes) from=$(lines) ;;  # a list from before the refresh ended
  esac
  sleep 0.1
done
[ -n "$gone" ] || fail "the removed ad stayed on the wallpaper: $(tail -3 "$sandbox/serve.log")"
for _ in $(seq 50); do cmp -s "$data/0.bmp" "$sandbox/without.bmp" && break; sleep 0.1; done
cmp -s "$data/0.bmp" "$sandbox/without.bmp" || fail "the wallpaper without the ad is not the one before it"
stop_vexa
echo "1 passed, 0 failed"

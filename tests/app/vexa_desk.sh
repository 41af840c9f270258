#!/usr/bin/env bash
# The wallpaper that answers, in a real session (Xvfb, openbox, trayer): hovering a day shows its tooltip, a
# click on a day opens the journal at that day, the hot key of "next" changes the monitor's photo, "Hide
# Desktop Icons" shows the skin window with the monitor's picture (the tray staying above it), and the slide
# show with an interval of one second changes the picture every second until Escape ends it.
# Usage: vexa_desk.sh VEXA [SCREENSHOT-FOLDER]
set -u
vexa=$1
shots=${2:-}
source "$(dirname "$0")/tray-session.sh"
session_requires Xvfb openbox trayer xdotool xrandr import compare convert python3
# Two monitors side by side on one screen.
session_start 2560x800
xrandr --setmonitor left 1280/340x800/210+0+0 screen >/dev/null 2>&1 || fail "no RandR monitors"
xrandr --setmonitor right 1280/340x800/210+1280+0 none >/dev/null 2>&1 || fail "no second RandR monitor"
data=$XDG_DATA_HOME/Tarvel/Desktop
shot() { [ -n "$shots" ] && import -window root "$shots/$1.png" 2>/dev/null; true; }
visible_vexa() { xdotool search --onlyvisible --class vexa 2>/dev/null | sort; }

# A first run writes the settings with the desk controls; then "next" gets Ctrl+Alt+N and the slide show an
# interval of one second, and the program starts again.
session_start_vexa "$vexa" --desktop x11
for _ in $(seq 100); do grep -q "wallpaper written" "$sandbox/out" && break; sleep 0.1; done
sleep 1
kill -TERM "$vexa_pid"
wait "$vexa_pid" 2>/dev/null
python3 - "$data/vexa.ini" <<'PY' || fail "the settings file cannot be edited"
import sys, zlib
path = sys.argv[1]
text = zlib.decompress(open(path, "rb").read()).decode("utf-8")
mark = '<p name="Name">next</p>'
assert mark in text, "no desk control named next"
text = text.replace(mark, mark + '<p name="HotKey">%d</p>' % (0x4000 | 0x8000 | ord("N")), 1)
text = text.replace('<o name="Desktop">', '<o name="Desktop"><p name="SlideInterval">1</p>', 1)
open(path, "wb").write(zlib.compress(text.encode("utf-8")))
PY
VEXA_LIST_AREAS=1 session_start_vexa "$vexa" --desktop x11
for _ in $(seq 100); do grep -q "vexa: area" "$sandbox/out" && break; sleep 0.1; done
grep -q "vexa: area 0 calendar_day" "$sandbox/out" || fail "no day areas: $(cat "$sandbox/out" "$sandbox/err")"
desktops=$(xdotool search --onlyvisible --name '^Vexa desktop$' | sort)
[ "$(echo "$desktops" | wc -l)" = 2 ] || fail "not one desktop window per monitor: $desktops"
desktop=$(echo "$desktops" | head -1)
shot desk-wallpaper

# The centre of an area of monitor 0 (a day's, or a command's with "command NAME"), in root pixels: "X Y".
centre() {
  local what="calendar_day $1"
  [ "$1" = command ] && what="$2 "
  grep "vexa: area 0 $what " "$sandbox/out" | tail -1 | grep -o -- '-\?[0-9]\+,-\?[0-9]\+,-\?[0-9]\+,-\?[0-9]\+' |
    awk '{ split($1, r, ","); printf "%d %d\n", (r[1] + r[3]) / 2, (r[2] + r[4]) / 2 }'
}
ym=$(date +%Y%m)
day=01
[ "$(date +%d)" = 01 ] && day=02
other=03

# Hovering a day shows its caption as a tooltip: a new small window of the program.
before=$(visible_vexa)
read -r x y <<<"$(centre "$ym$other")"
[ -n "$x" ] || fail "no area for $ym$other"
xdotool mousemove "$x" "$y"
tooltip=
for _ in $(seq 40); do
  for w in $(visible_vexa); do
    echo "$before" | grep -qx "$w" && continue
    eval "$(xdotool getwindowgeometry --shell "$w")"
    [ "$HEIGHT" -le 40 ] && [ "$WIDTH" -ge 60 ] && tooltip=$w
  done
  [ -n "$tooltip" ] && break
  sleep 0.1
done
[ -n "$tooltip" ] || fail "no tooltip over the day"
shot desk-tooltip

# A click on a day opens the journal at that day: what is typed goes into that day's page.
read -r x y <<<"$(centre "$ym$day")"
xdotool mousemove "$x" "$y" click 1
journal=
for _ in $(seq 100); do
  journal=$(xdotool search --onlyvisible --name '^Journal$' 2>/dev/null | head -1)
  [ -n "$journal" ] && break
  sleep 0.1
done
[ -n "$journal" ] || fail "a click on the day opened no journal: $(cat "$sandbox/err")"
xdotool windowactivate --sync "$journal" 2>/dev/null || xdotool windowfocus --sync "$journal"
sleep 0.5
xdotool type --delay 20 "Picked up the parcel"
sleep 0.3
shot desk-journal
page=$data/Calendars/Default/Journals/${ym:0:4}/$ym$day.xjournal
[ -f "$page" ] || fail "the journal did not open at $ym$day: $(find "$data/Calendars" -type f)"
xdotool key Escape
for _ in $(seq 50); do xdotool search --onlyvisible --name '^Journal$' >/dev/null 2>&1 || break; sleep 0.1; done

# The hot key of "next" changes the monitor's photo.
sleep 1
sum=$(md5sum <"$data/0.bmp")
xdotool key ctrl+alt+n
for _ in $(seq 100); do [ "$(md5sum <"$data/0.bmp")" != "$sum" ] && break; sleep 0.1; done
[ "$(md5sum <"$data/0.bmp")" != "$sum" ] || fail "the hot key did not change the photo: $(cat "$sandbox/err")"
sleep 0.5
shot desk-hotkey

# The photo icon opens the thumbnails of the monitor's photos; a click on one makes it the monitor's photo.
read -r x y <<<"$(centre command photo)"
[ -n "$x" ] || fail "no photo icon on the wallpaper"
xdotool mousemove "$x" "$y" click 1
thumbs=
for _ in $(seq 100); do
  for w in $(visible_vexa); do
    echo "$desktops" | grep -qx "$w" && continue
    eval "$(xdotool getwindowgeometry --shell "$w")"
    [ "$WIDTH" -ge 300 ] && [ "$HEIGHT" -le 500 ] && thumbs=$w
  done
  [ -n "$thumbs" ] && break
  sleep 0.1
done
[ -n "$thumbs" ] || fail "the photo icon opened no thumbnail window: $(cat "$sandbox/err")"
sleep 0.5
shot desk-thumbnails
sum=$(md5sum <"$data/0.bmp")
xdotool mousemove --window "$thumbs" 250 40 click 1  # the third: the hot key showed the second
for _ in $(seq 100); do [ "$(md5sum <"$data/0.bmp")" != "$sum" ] && break; sleep 0.1; done
[ "$(md5sum <"$data/0.bmp")" != "$sum" ] || fail "a thumbnail did not change the photo"
xdotool windowactivate --sync "$thumbs" 2>/dev/null
xdotool key Escape
sleep 0.3

# The photo's information icon (the demo photos name their author and licence) shows its credit.
read -r x y <<<"$(grep 'vexa: area 0 copyright ' "$sandbox/out" | tail -1 | grep -o -- '-\?[0-9]\+,-\?[0-9]\+,-\?[0-9]\+,-\?[0-9]\+' |
  awk '{ split($1, r, ","); printf "%d %d\n", (r[1] + r[3]) / 2, (r[2] + r[4]) / 2 }')"
[ -n "$x" ] || fail "no information icon for the demo photo: $(grep 'vexa: area 0' "$sandbox/out" | tail -12)"
before=$(visible_vexa)
xdotool mousemove "$x" "$y" click 1
info=
for _ in $(seq 100); do
  for w in $(visible_vexa); do
    echo "$before" | grep -qx "$w" && continue
    eval "$(xdotool getwindowgeometry --shell "$w")"
    [ "$HEIGHT" -gt 60 ] && info=$w
  done
  [ -n "$info" ] && break
  sleep 0.1
done
[ -n "$info" ] || fail "the information icon showed nothing: $(cat "$sandbox/err")"
sleep 0.3
shot desk-information
xdotool windowactivate --sync "$info" 2>/dev/null
xdotool key Escape
for _ in $(seq 30); do xdotool search --onlyvisible --class vexa 2>/dev/null | grep -qx "$info" || break; sleep 0.1; done

# "Hide Desktop Icons": a skin window shows the monitor's picture over the work area, and every panel, dock
# and tray stays above it (trayer reserves no edge: the work area is the whole screen).
sleep 1
# Trayer's dock window, its place on the screen and what it shows before the icons are hidden.
tray=
for w in $(xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*'); do
  xprop -id "$w" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DOCK && tray=$w
done
[ -n "$tray" ] || fail "trayer has no dock window: $(xprop -root _NET_CLIENT_LIST_STACKING)"
tray_geometry=$(xdotool getwindowgeometry --shell "$tray" | awk -F= '/WIDTH|HEIGHT|^X|^Y/ { v[$1] = $2 }
  END { printf "%dx%d+%d+%d", v["WIDTH"], v["HEIGHT"], v["X"], v["Y"] }')
import -window root -crop "$tray_geometry" +repage "$sandbox/tray-before.png"
"$vexa" --command hide_icons || fail "hide_icons was refused"
skin=
for _ in $(seq 50); do
  for w in $(xdotool search --onlyvisible --name '^Vexa desktop$' 2>/dev/null); do
    echo "$desktops" | grep -qx "$w" && continue
    eval "$(xdotool getwindowgeometry --shell "$w")"
    [ "$X" -lt 1280 ] && skin=$w  # the first monitor's
  done
  [ -n "$skin" ] && break
  sleep 0.1
done
[ -n "$skin" ] || fail "no skin window after hide_icons"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$skin")"
import -window "$skin" "$sandbox/skin.png" 2>/dev/null || fail "the skin window cannot be captured"
convert "$data/0.bmp" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$sandbox/expected.png"
# Pixels that differ (compare may write them as 1.2e+06).
differ() { compare -metric AE -fuzz 3% "$1" "$2" null: 2>&1 | awk '{ printf "%d", $1 }'; }
diff=$(differ "$sandbox/skin.png" "$sandbox/expected.png")
[ "$diff" -lt $((WIDTH * HEIGHT / 100)) ] 2>/dev/null ||
  fail "the skin window does not show the monitor's picture ($diff pixels differ at ${WIDTH}x${HEIGHT}+$X+$Y)"
shot desk-skin
# The tray is stacked above every window of ours and still shows what it showed.
stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*' | while read -r w; do printf '%d\n' "$w"; done)
tray_at=$(echo "$stacking" | grep -nx "$(printf '%d' "$tray")" | cut -d: -f1)
for w in $(xdotool search --onlyvisible --name '^Vexa desktop$'); do
  at=$(echo "$stacking" | grep -nx "$w" | cut -d: -f1)
  [ -n "$at" ] && [ "$at" -lt "$tray_at" ] || fail "the window $w of ours is stacked above the tray"
done
import -window root -crop "$tray_geometry" +repage "$sandbox/tray-skin.png"
diff=$(differ "$sandbox/tray-skin.png" "$sandbox/tray-before.png")
[ "$diff" -lt 20 ] 2>/dev/null || fail "the skin window covers the tray at $tray_geometry ($diff pixels differ)"
# Asked again when the program was too busy to answer in time (as the slide show below).
restored=0
for _ in 1 2 3; do "$vexa" --command restore_icons && { restored=1; break; }; sleep 1; done
[ $restored = 1 ] || fail "restore_icons was refused"
sleep 1
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^Vexa desktop$' | grep -qx "$skin" || break
  sleep 0.1
done

# The slide show: a new picture every second on every monitor; Escape ends it.
# Asked again when the program was too busy to answer in time (it composes two monitors under the
# sanitizers); starting a running show changes nothing.
started=0
for _ in 1 2 3; do "$vexa" --command start_slide_show && { started=1; break; }; sleep 1; done
[ $started = 1 ] || fail "start_slide_show was refused"
slide=
for _ in $(seq 50); do
  [ "$(xdotool search --onlyvisible --name '^Vexa slide show$' 2>/dev/null | wc -l)" = 2 ] && break
  sleep 0.1
done
[ "$(xdotool search --onlyvisible --name '^Vexa slide show$' 2>/dev/null | wc -l)" = 2 ] ||
  fail "not one slide window per monitor: $(cat "$sandbox/err")"
slide=$(xdotool search --onlyvisible --name '^Vexa slide show$' | head -1)
sleep 0.3
import -window root "$sandbox/slide1.png"
sleep 1.2
import -window root "$sandbox/slide2.png"
sleep 1.2
import -window root "$sandbox/slide3.png"
[ -n "$shots" ] && cp "$sandbox/slide3.png" "$shots/desk-slide.png"
for pair in "1 2" "2 3"; do
  set -- $pair
  for x in 0 1280; do
    convert "$sandbox/slide$1.png" -crop 1280x800+$x+0 +repage "$sandbox/a.png"
    convert "$sandbox/slide$2.png" -crop 1280x800+$x+0 +repage "$sandbox/b.png"
    d=$(differ "$sandbox/a.png" "$sandbox/b.png")
    [ "$d" -gt 10000 ] 2>/dev/null || fail "slides $1 and $2 are the same picture on the monitor at $x ($d)"
  done
done
xdotool windowfocus --sync "$slide" 2>/dev/null
xdotool key Escape
for _ in $(seq 50); do xdotool search --onlyvisible --name '^Vexa slide show$' >/dev/null 2>&1 || break; sleep 0.1; done
xdotool search --onlyvisible --name '^Vexa slide show$' >/dev/null 2>&1 && fail "Escape did not end the slide show"
# The wallpaper's areas are back: a click on a day opens the journal again.
read -r x y <<<"$(centre "$ym$other")"
xdotool mousemove "$x" "$y" click 1
for _ in $(seq 100); do xdotool search --onlyvisible --name '^Journal$' >/dev/null 2>&1 && break; sleep 0.1; done
xdotool search --onlyvisible --name '^Journal$' >/dev/null 2>&1 || fail "the days did not answer after the slide show"
kill -0 "$vexa_pid" || fail "vexa ended: $(cat "$sandbox/err")"
echo "PASS"

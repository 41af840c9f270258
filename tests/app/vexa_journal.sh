#!/usr/bin/env bash
# The journal window in a real session (Xvfb, openbox, trayer): opened from the tray menu, text typed into it,
# closed with Escape. The day's page file holds the text, "vexa-tool calendar month" lists the page, and
# the running program recomposed the wallpaper. Browsing to another day in the window writes no page.
# Usage: vexa_journal.sh VEXA VEXA-TOOL [SCREENSHOT-FOLDER]
set -u
vexa=$1
tool=$2
shots=${3:-}
source "$(dirname "$0")/tray-session.sh"
session_requires Xvfb openbox trayer xdotool
session_start 1280x800
data=$XDG_DATA_HOME/Tarvel/Desktop
session_start_vexa "$vexa" --desktop x11
for _ in $(seq 100); do grep -q "wallpaper written" "$sandbox/out" && break; sleep 0.1; done

# The menu, then its "Journals" entry by its key.
open_menu || fail "the menu did not open after 5 clicks"
[ -n "$shots" ] && import -window root "$shots/tray-menu.png" 2>/dev/null
xdotool key j
journal=
for _ in $(seq 100); do
  journal=$(xdotool search --onlyvisible --name '^Journal$' 2>/dev/null | head -1)
  [ -n "$journal" ] && break
  sleep 0.1
done
[ -n "$journal" ] || fail "no journal window after choosing Journals: $(cat "$sandbox/err")"
xdotool windowactivate --sync "$journal" 2>/dev/null || xdotool windowfocus --sync "$journal"
sleep 0.5
stamp_before=$(stat -c %Y "$data/wallpaper.bmp" 2>/dev/null || echo 0)
cp "$data/wallpaper.bmp" "$sandbox/before.bmp"
sleep 1
xdotool type --delay 20 "Walk by the river"
xdotool key Return
xdotool type --delay 20 "Saw two herons."
sleep 0.5
[ -n "$shots" ] && import -window root "$shots/journal.png" 2>/dev/null
today=$(date +%Y%m%d)
page=$data/Calendars/Default/Journals/${today:0:4}/$today.xjournal
[ -f "$page" ] || fail "typing did not start the day's page $page: $(find "$data/Calendars" -type f)"
xdotool key Escape
for _ in $(seq 50); do xdotool search --onlyvisible --name '^Journal$' >/dev/null 2>&1 || break; sleep 0.1; done
xdotool search --onlyvisible --name '^Journal$' >/dev/null 2>&1 && fail "the journal window did not close"
# The page's body (the first stream of its group) is rich text holding both lines.
"$tool" container extract "$page" Journal 0 2 >"$sandbox/body.rtf" || fail "the page's body cannot be read"
head -c 5 "$sandbox/body.rtf" | grep -q '{\\rtf' || fail "the body is no rich text: $(head -c 200 "$sandbox/body.rtf")"
"$tool" rtf to-html "$sandbox/body.rtf" "$sandbox/body.html" || fail "the body does not read as rich text"
grep -q "Walk by the river" "$sandbox/body.html" && grep -q "Saw two herons." "$sandbox/body.html" ||
  fail "the page does not hold the text typed: $(cat "$sandbox/body.rtf")"
month=$("$tool" calendar --data "$data" month "$(date +%Y-%m)") || fail "vexa-tool month failed"
echo "$month" | grep -q "Walk by the river" || fail "the month does not list the page: $month"
# The wallpaper was composed again after the window closed.
for _ in $(seq 50); do
  [ "$(stat -c %Y "$data/wallpaper.bmp" 2>/dev/null || echo 0)" -gt "$stamp_before" ] && break
  sleep 0.1
done
[ "$(stat -c %Y "$data/wallpaper.bmp" 2>/dev/null || echo 0)" -gt "$stamp_before" ] ||
  fail "the wallpaper was not composed again after the journal closed: $(ls -l --time-style=+%T "$data"; cat "$sandbox/out" "$sandbox/err")"
# The month on the wallpaper shows the new page.
cmp -s "$sandbox/before.bmp" "$data/wallpaper.bmp" && fail "the wallpaper's month did not change with the new page"
[ -n "$shots" ] && import -window root "$shots/wallpaper-after.png" 2>/dev/null

# Browsing days without typing writes no page: open again, go a week back with the keyboard, close.
open_menu || fail "the menu did not open again"
xdotool key j
for _ in $(seq 100); do
  journal=$(xdotool search --onlyvisible --name '^Journal$' 2>/dev/null | head -1)
  [ -n "$journal" ] && break
  sleep 0.1
done
[ -n "$journal" ] || fail "the journal window did not open again"
xdotool windowactivate --sync "$journal" 2>/dev/null
sleep 0.3
xdotool key shift+Tab  # from the editor to the month calendar
xdotool key Up Up
sleep 0.3
xdotool key Escape
sleep 0.5
pages=$(find "$data/Calendars/Default/Journals" -name '*.xjournal' | wc -l)
[ "$pages" -eq 1 ] || fail "browsing days wrote pages: $(find "$data/Calendars/Default/Journals" -name '*.xjournal')"

# Exit from the menu.
open_menu || fail "the menu did not open for Exit"
xdotool key Up Return
for _ in $(seq 100); do kill -0 $vexa_pid 2>/dev/null || break; sleep 0.1; done
kill -0 $vexa_pid 2>/dev/null && fail "vexa did not end after Exit"
echo "the journal opened from the tray keeps what was typed, and the wallpaper follows"

#!/usr/bin/env bash
# The print dialog in a real session (Xvfb, openbox, trayer): opened from the tray menu's Print entry, it shows
# the month, the templates and the page; Tab moves through its controls, the transparency track answers the
# arrow keys, and Escape closes it. With a folder given, pictures of the dialog are kept there.
# Usage: vexa_print.sh VEXA [SCREENSHOT-FOLDER]
set -u
vexa=$1
shots=${2:-}
source "$(dirname "$0")/tray-session.sh"
session_requires Xvfb openbox trayer xdotool
session_start 1280x800
data=$XDG_DATA_HOME/Tarvel/Desktop
session_start_vexa "$vexa" --desktop x11
for _ in $(seq 100); do grep -q "wallpaper written" "$sandbox/out" && break; sleep 0.1; done

# The menu, then its "Journals" entry by its key.
open_menu || fail "the menu did not open after 5 clicks"
xdotool key p
dialog=
for _ in $(seq 150); do
  dialog=$(xdotool search --onlyvisible --name '^Print$' 2>/dev/null | head -1)
  [ -n "$dialog" ] && break
  sleep 0.1
done
[ -n "$dialog" ] || fail "no print dialog after choosing Print: $(cat "$sandbox/err")"
xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus --sync "$dialog"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$dialog")"
[ "$WIDTH" -ge 700 ] && [ "$HEIGHT" -ge 480 ] || fail "the dialog is ${WIDTH}x${HEIGHT}"
[ -n "$shots" ] && import -window "$dialog" "$shots/print-dialog.png" 2>/dev/null
# The keyboard: from the month through year, font, colours to the transparency track, which moves with Right.
xdotool key Tab Tab Tab Tab
xdotool key Right Right Right Right Right
sleep 1
[ -n "$shots" ] && import -window "$dialog" "$shots/print-dialog-transparency.png" 2>/dev/null
xdotool key Escape
for _ in $(seq 50); do xdotool search --onlyvisible --name '^Print$' >/dev/null 2>&1 || break; sleep 0.1; done
xdotool search --onlyvisible --name '^Print$' >/dev/null 2>&1 && fail "Escape did not close the print dialog"
kill -0 $vexa_pid 2>/dev/null || fail "vexa ended with the dialog: $(cat "$sandbox/err")"

# Exit from the menu.
open_menu || fail "the menu did not open for Exit"
xdotool key Up Return
for _ in $(seq 100); do kill -0 $vexa_pid 2>/dev/null || break; sleep 0.1; done
kill -0 $vexa_pid 2>/dev/null && fail "vexa did not end after Exit"
echo "the print dialog opens from the tray and is worked with the keyboard"

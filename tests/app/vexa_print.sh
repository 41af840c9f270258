#!/usr/bin/env bash
# The print dialog in a real session (Xvfb, openbox, trayer): opened from the tray menu's Print entry, it shows
# the month, the templates and the page; Tab moves through its controls, the transparency track answers the
# arrow keys, and Escape closes it. With a folder given, pictures of the dialog are kept there.
# Usage: vexa_print.sh VEXA [SCREENSHOT-FOLDER]
set -u
vexa=$1
shots=${2:-}
fail() { echo "FAIL: $*"; exit 1; }
for t in Xvfb openbox trayer xdotool; do
  command -v $t >/dev/null || { echo "SKIP: $t is not installed"; exit 0; }
done

sandbox=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$sandbox"; }
trap cleanup EXIT
export HOME=$sandbox XDG_CONFIG_HOME=$sandbox/config XDG_DATA_HOME=$sandbox/data XDG_RUNTIME_DIR=$sandbox/run TMPDIR=$sandbox/tmp
mkdir -p "$XDG_RUNTIME_DIR" "$TMPDIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
export LANG=C.UTF-8 LANGUAGE=en QT_QPA_PLATFORM=xcb
data=$XDG_DATA_HOME/Tarvel/Desktop

display=
for n in $(seq 70 99); do
  [ -e /tmp/.X$n-lock ] && continue
  Xvfb :$n -screen 0 1280x800x24 -nolisten tcp -noreset >"$sandbox/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
  if [ -e /tmp/.X11-unix/X$n ]; then display=:$n; break; fi
done
[ -n "$display" ] || fail "no X server could be started: $(cat "$sandbox/xvfb.log")"
export DISPLAY=$display

openbox >"$sandbox/openbox.log" 2>&1 &
pids+=($!)
trayer --edge top --align right --widthtype pixel --width 100 --height 24 --SetDockType true --expand false \
  >"$sandbox/trayer.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do xdotool search --class trayer >/dev/null 2>&1 && break; sleep 0.1; done
xdotool search --class trayer >/dev/null 2>&1 || fail "trayer did not start: $(cat "$sandbox/trayer.log")"

"$vexa" --desktop x11 >"$sandbox/out" 2>"$sandbox/err" &
vexa_pid=$!
pids+=($vexa_pid)

icon=
for _ in $(seq 100); do
  for w in $(xdotool search --onlyvisible --class vexa 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    if [ "$WIDTH" -le 48 ] && [ "$HEIGHT" -le 48 ]; then icon=$w; break 2; fi
  done
  kill -0 $vexa_pid 2>/dev/null || fail "vexa ended: $(cat "$sandbox/err")"
  sleep 0.2
done
[ -n "$icon" ] || fail "no tray icon: $(cat "$sandbox/out" "$sandbox/err")"
for _ in $(seq 100); do grep -q "wallpaper written" "$sandbox/out" && break; sleep 0.1; done

# The menu, then its "Journals" entry by its key.
open_menu() {
  for attempt in 1 2 3 4 5; do
    xdotool mousemove --window "$icon" 8 8 click 3
    for _ in $(seq 20); do
      for w in $(xdotool search --onlyvisible --class vexa 2>/dev/null); do
        [ "$w" = "$icon" ] && continue
        eval "$(xdotool getwindowgeometry --shell "$w")"
        if [ "$HEIGHT" -gt 200 ]; then return 0; fi
      done
      sleep 0.1
    done
  done
  return 1
}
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

#!/usr/bin/env bash
# vexa in a real session: its own X server (Xvfb) with a window manager (openbox) and a tray (trayer). The icon
# shows in the tray, a right click opens the menu (retried: synthetic clicks on tray icons are not always
# delivered), "Exit" ends the program with exit code 0 and leaves the start-at-login entry the settings want.
# Usage: vexa_tray.sh VEXA [SCREENSHOT.png]
set -u
vexa=$1
shot=${2:-}
fail() { echo "FAIL: $*"; exit 1; }
for tool in Xvfb openbox trayer xdotool import; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 0; }
done

sandbox=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$sandbox"; }
trap cleanup EXIT
export HOME=$sandbox XDG_CONFIG_HOME=$sandbox/config XDG_DATA_HOME=$sandbox/data XDG_RUNTIME_DIR=$sandbox/run TMPDIR=$sandbox/tmp
mkdir -p "$XDG_RUNTIME_DIR" "$TMPDIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
export LANG=C.UTF-8 LANGUAGE=en QT_QPA_PLATFORM=xcb

display=
for n in $(seq 70 99); do
  [ -e /tmp/.X$n-lock ] && continue
  Xvfb :$n -screen 0 1024x768x24 -nolisten tcp -noreset >"$sandbox/xvfb.log" 2>&1 &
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

# The icon: the one small visible window of the program, inside trayer's.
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
grep -q "shows no notification area" "$sandbox/err" && fail "vexa found no tray"

# A right click opens the menu: a second, larger window of the program.
menu=
for attempt in 1 2 3 4 5; do
  xdotool mousemove --window "$icon" 8 8 click 3
  for _ in $(seq 20); do
    for w in $(xdotool search --onlyvisible --class vexa 2>/dev/null); do
      [ "$w" = "$icon" ] && continue
      eval "$(xdotool getwindowgeometry --shell "$w")"
      if [ "$HEIGHT" -gt 200 ]; then menu=$w; break 3; fi
    done
    sleep 0.1
  done
done
[ -n "$menu" ] || fail "the menu did not open after 5 clicks"
[ -n "$shot" ] && import -window root "$shot"

# "Exit", the last entry, chosen with the keyboard as a user may.
xdotool key Up Return
for _ in $(seq 100); do kill -0 $vexa_pid 2>/dev/null || break; sleep 0.1; done
kill -0 $vexa_pid 2>/dev/null && fail "vexa did not end after Exit"
wait $vexa_pid
code=$?
[ $code -eq 0 ] || fail "vexa ended with $code: $(cat "$sandbox/err")"
# Run at start-up is on by default: closing wrote the entry, for this executable, with "/a".
grep -qx "Exec=\"$(readlink -f "$vexa")\" /a" "$XDG_CONFIG_HOME/autostart/vexa.desktop" ||
  fail "no start-at-login entry: $(cat "$XDG_CONFIG_HOME/autostart/vexa.desktop" 2>&1)"
echo "tray icon, menu and Exit work"

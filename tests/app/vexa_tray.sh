#!/usr/bin/env bash
# vexa in a real session: its own X server (Xvfb) with a window manager (openbox) and a tray (trayer). The icon
# shows in the tray, a right click opens the menu (retried: synthetic clicks on tray icons are not always
# delivered), "Exit" ends the program with exit code 0 and leaves the start-at-login entry the settings want.
# Usage: vexa_tray.sh VEXA [SCREENSHOT.png]
set -u
vexa=$1
shot=${2:-}
source "$(dirname "$0")/tray-session.sh"
session_requires Xvfb openbox trayer xdotool import
session_start 1024x768
session_start_vexa "$vexa" --desktop x11
grep -q "shows no notification area" "$sandbox/err" && fail "vexa found no tray"

# A right click opens the menu.
open_menu || fail "the menu did not open after 5 clicks"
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

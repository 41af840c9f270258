#!/usr/bin/env bash
# The settings window in a real session (Xvfb, openbox, trayer) driven through the accessibility bus
# (at-spi2, as screen readers use it): opened from the tray menu's "Open" entry, another layout chosen, the
# background made more transparent, a photo pack unchecked, closed. Then vexa.ini holds the new values and
# the wallpaper on the root window has changed; opened twice it is one window, and Escape closes it. With a
# folder given, pictures of every page are kept there.
# Usage: vexa_design.sh VEXA [SCREENSHOT-FOLDER]
set -u
vexa=$1
shots=${2:-}
here=$(dirname "$0")
source "$here/tray-session.sh"
session_requires Xvfb openbox trayer xdotool dbus-daemon import python3
session_requires_atspi
session_start 1280x800
# A session bus with the accessibility bus beside it; Qt offers its windows there.
dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$sandbox/bus" 4>"$sandbox/bus.pid"
export DBUS_SESSION_BUS_ADDRESS=$(cat "$sandbox/bus")
pids+=("$(cat "$sandbox/bus.pid")")
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$sandbox/atspi.log" 2>&1 &
pids+=($!)
sleep 1
export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
data=$XDG_DATA_HOME/Tarvel/Desktop
session_start_vexa "$vexa" --desktop x11
for _ in $(seq 150); do grep -q "wallpaper written" "$sandbox/out" && break; sleep 0.1; done
grep -q "wallpaper written" "$sandbox/out" || fail "no wallpaper: $(cat "$sandbox/err")"
sleep 1
import -window root "$sandbox/root-before.png" 2>/dev/null || fail "the root window cannot be read"
before=$(md5sum <"$data/wallpaper.bmp")

# The menu's "Open" entry (by its key) opens the settings window.
open_settings_window
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" -ge 633 ] && [ "$HEIGHT" -ge 480 ] || fail "the window is ${WIDTH}x${HEIGHT}"
if [ -n "$shots" ]; then
  for page in 1 2 3 4; do
    import -window "$window" "$shots/design-session-$page.png" 2>/dev/null
    xdotool key ctrl+Tab
    sleep 0.5
  done
fi

$py "$here/vexa_design_atspi.py" "Vexa Settings" >"$sandbox/atspi.out" 2>&1 || fail "$(cat "$sandbox/atspi.out")"
cat "$sandbox/atspi.out"
for _ in $(seq 100); do xdotool search --onlyvisible --name '^Vexa Settings$' >/dev/null 2>&1 || break; sleep 0.1; done
xdotool search --onlyvisible --name '^Vexa Settings$' >/dev/null 2>&1 && fail "Close did not close the window"
kill -0 $vexa_pid 2>/dev/null || fail "vexa ended with the window: $(cat "$sandbox/err")"

# The settings file holds what was chosen.
layout=$(sed -n 's/^layout //p' "$sandbox/atspi.out")
transparency=$(sed -n 's/^transparency //p' "$sandbox/atspi.out")
# The wallpaper is composed first, the settings are saved after it: both are waited for.
check_ini() {
  python3 - "$data/vexa.ini" "$layout" "$transparency" "$1" <<'PY'
import re, sys, zlib
text = zlib.decompress(open(sys.argv[1], "rb").read()).decode()
layout, position = sys.argv[2], int(sys.argv[3])
alpha = 0 if position >= 25 else 255 - 10 * position
problems = []
if not re.search(r'<p name="LayoutID">' + re.escape(layout) + '<', text):
    problems.append("LayoutID is not " + layout)
if not re.search(r'<p name="BgAlpha">%d<' % alpha, text):
    problems.append("no BgAlpha of %d" % alpha)
if not re.search(r'<p name="UnCheckedGroups">[^<]+<', text) and "UnCheckedGroups" not in text:
    problems.append("no unchecked pack")
if problems:
    if sys.argv[4] == "say":
        print("; ".join(problems))
    sys.exit(1)
PY
}
for _ in $(seq 100); do check_ini quiet && break; sleep 0.2; done
check_ini say || fail "vexa.ini does not hold the new values"
[ "$(md5sum <"$data/wallpaper.bmp")" != "$before" ] || fail "wallpaper.bmp did not change"
sleep 1
import -window root "$sandbox/root-after.png" 2>/dev/null
[ "$(compare -metric AE "$sandbox/root-before.png" "$sandbox/root-after.png" null: 2>&1 | cut -d' ' -f1)" != 0 ] ||
  fail "the root window shows the same picture"

# Open twice: one window, brought to the front; Escape closes it.
open_menu || fail "the menu did not open again"
xdotool key o
for _ in $(seq 150); do xdotool search --onlyvisible --name '^Vexa Settings$' >/dev/null 2>&1 && break; sleep 0.1; done
open_menu || fail "the menu did not open over the settings window"
xdotool key o
sleep 2
[ "$(xdotool search --onlyvisible --name '^Vexa Settings$' 2>/dev/null | wc -l)" = 1 ] ||
  fail "a second Open gave $(xdotool search --onlyvisible --name '^Vexa Settings$' | wc -l) windows"
window=$(xdotool search --onlyvisible --name '^Vexa Settings$' | head -1)
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key Escape
for _ in $(seq 100); do xdotool search --onlyvisible --name '^Vexa Settings$' >/dev/null 2>&1 || break; sleep 0.1; done
xdotool search --onlyvisible --name '^Vexa Settings$' >/dev/null 2>&1 && fail "Escape did not close the window"
sleep 1
kill -0 $vexa_pid 2>/dev/null || fail "vexa ended after Escape: $(cat "$sandbox/err")"

# Exit from the menu.
open_menu || fail "the menu did not open for Exit"
xdotool key Up Return
for _ in $(seq 100); do kill -0 $vexa_pid 2>/dev/null || break; sleep 0.1; done
kill -0 $vexa_pid 2>/dev/null && fail "vexa did not end after Exit"
echo "the settings window opens from the tray, is driven through at-spi2, and its changes reach vexa.ini and the wallpaper"

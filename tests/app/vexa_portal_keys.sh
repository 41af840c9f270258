#!/usr/bin/env bash
# The hot keys of a Wayland session, through the desktop portal's global shortcuts: vexa binds the key set for
# "next" (Ctrl+Alt+N) with the stand-in portal of tests/platform/desktop on a private session bus, and the
# portal's Activated signal changes the monitor's photo. Without the portal vexa says once why there are no
# hot keys; a portal whose user declines says which key was not bound. Runs without a display.
set -u
vexa=$1
portal=$(dirname "$0")/../platform/desktop/portal_stand_in.py
fail() { echo "FAIL: $*"; exit 1; }
py=/usr/bin/python3
command -v dbus-daemon >/dev/null && command -v dbus-send >/dev/null || { echo "SKIP: no dbus-daemon"; exit 0; }
$py -c 'import dbus, dbus.service; from gi.repository import GLib' 2>/dev/null ||
  { echo "SKIP: Python's dbus and gi modules are not installed"; exit 0; }

sandbox=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$sandbox"; }
trap cleanup EXIT
export HOME=$sandbox XDG_CONFIG_HOME=$sandbox/config XDG_DATA_HOME=$sandbox/data XDG_RUNTIME_DIR=$sandbox/run TMPDIR=$sandbox/tmp
mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$TMPDIR"
unset DISPLAY
export WAYLAND_DISPLAY=wayland-vexa-test XDG_SESSION_TYPE=wayland QT_QPA_PLATFORM=offscreen
data=$XDG_DATA_HOME/Tarvel/Desktop

dbus-daemon --session --nofork --nopidfile --print-address=1 >"$sandbox/bus" 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do [ -s "$sandbox/bus" ] && break; sleep 0.1; done
DBUS_SESSION_BUS_ADDRESS=$(head -1 "$sandbox/bus")
export DBUS_SESSION_BUS_ADDRESS
[ -n "$DBUS_SESSION_BUS_ADDRESS" ] || fail "the session bus did not start"

stand_in() {  # the portal's stand-in method
  dbus-send --session --print-reply --dest=org.freedesktop.portal.Desktop /org/freedesktop/portal/desktop \
    "org.vexa.test.PortalStandIn.$@" 2>/dev/null
}
start_vexa() {  # NAME: output in $sandbox/NAME.out; waits for the first wallpaper
  "$vexa" >"$sandbox/$1.out" 2>&1 &
  vexa_pid=$!
  pids+=($vexa_pid)
  for _ in $(seq 200); do grep -q "wallpaper written" "$sandbox/$1.out" && return; sleep 0.1; done
  fail "vexa wrote no wallpaper: $(cat "$sandbox/$1.out")"
}
stop_vexa() { kill -TERM "$vexa_pid"; wait "$vexa_pid" 2>/dev/null; }
start_portal() {  # MODE...
  [ -n "${portal_pid:-}" ] && { kill "$portal_pid"; wait "$portal_pid" 2>/dev/null; }
  $py "$portal" "$@" >"$sandbox/portal.out" 2>&1 &
  portal_pid=$!
  pids+=($portal_pid)
  for _ in $(seq 100); do grep -q ready "$sandbox/portal.out" && return; sleep 0.1; done
  fail "the stand-in portal did not start: $(cat "$sandbox/portal.out")"
}

# A first run writes the settings with the desk controls; "next" gets Ctrl+Alt+N.
start_vexa first
stop_vexa
$py - "$data/vexa.ini" <<'PY' || fail "the settings file cannot be edited"
import sys, zlib
path = sys.argv[1]
text = zlib.decompress(open(path, "rb").read()).decode("utf-8")
mark = '<p name="Name">next</p>'
assert mark in text, "no desk control named next"
text = text.replace(mark, mark + '<p name="HotKey">%d</p>' % (0x4000 | 0x8000 | ord("N")), 1)
open(path, "wb").write(zlib.compress(text.encode("utf-8")))
PY

# No portal: said once, in words.
start_vexa none
sleep 1
stop_vexa
said=$(grep -c "the hot keys of the desk controls do not work here: a Wayland session" "$sandbox/none.out")
[ "$said" = 1 ] || fail "no hot keys said $said times: $(cat "$sandbox/none.out")"

# The portal binds the key; its Activated signal is the key pressed.
start_portal --bind
start_vexa bind
for _ in $(seq 100); do stand_in Bound | grep -q '"CTRL+ALT+n"' && break; sleep 0.1; done
bound=$(stand_in Bound)
echo "$bound" | grep -q '"CTRL+ALT+n"' || fail "the key was not bound: $bound $(cat "$sandbox/bind.out")"
echo "$bound" | grep -q '"Next Photo"' || fail "the key's description is not the control's caption: $bound"
id=$(echo "$bound" | grep -o '"hotkey-[0-9]*"' | head -1 | tr -d '"')
before=$(md5sum <"$data/0.bmp")
stand_in Activate "string:$id" >/dev/null || fail "the stand-in portal did not activate $id"
for _ in $(seq 100); do [ "$(md5sum <"$data/0.bmp")" != "$before" ] && break; sleep 0.1; done
[ "$(md5sum <"$data/0.bmp")" != "$before" ] || fail "the hot key did not change the photo: $(cat "$sandbox/bind.out")"
stop_vexa
grep -q "hot key" "$sandbox/bind.out" && fail "a bound key was reported: $(cat "$sandbox/bind.out")"

# The user declines the portal's dialog: the key is named.
start_portal --cancel
start_vexa cancel
for _ in $(seq 100); do grep -q "was not bound" "$sandbox/cancel.out" && break; sleep 0.1; done
grep -q 'the hot key of "next" on monitor 1 was not bound by the desktop: the shortcuts were declined' \
  "$sandbox/cancel.out" || fail "the refusal was not said: $(cat "$sandbox/cancel.out")"
stop_vexa
echo "PASS"

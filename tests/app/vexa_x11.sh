#!/usr/bin/env bash
# vexa on a plain X11 desktop: on an Xvfb display of its own, --once --desktop x11 leaves the root window's
# background pixmap in _XROOTPMAP_ID and the root window shows exactly the picture vexa wrote, after vexa has
# ended (the server runs with -noreset, as a desktop session keeps it from resetting).
set -u
vexa=$1
fail() { echo "FAIL: $*"; exit 1; }
for tool in Xvfb xprop import compare; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 0; }
done
sandbox=$(mktemp -d)
xvfb=
trap '[ -n "$xvfb" ] && kill $xvfb 2>/dev/null; rm -rf "$sandbox"' EXIT
export HOME=$sandbox XDG_CONFIG_HOME=$sandbox/config XDG_DATA_HOME=$sandbox/data XDG_RUNTIME_DIR=$sandbox/run
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY XDG_CURRENT_DESKTOP QT_QPA_PLATFORM
for n in $(seq 90 120); do [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || break; done
Xvfb :$n -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 & xvfb=$!
for _ in $(seq 100); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.05; done
export DISPLAY=:$n
out=$("$vexa" --once 2>"$sandbox/err") || fail "vexa --once on X11 exited with $?: $(cat "$sandbox/err")"
[[ $out == *"(1 monitor, x11 desktop)"* ]] || fail "not the x11 desktop: $out"
xprop -root _XROOTPMAP_ID | grep -q "pixmap id # 0x" || fail "no _XROOTPMAP_ID: $(xprop -root _XROOTPMAP_ID)"
picture=$XDG_DATA_HOME/Tarvel/Desktop/wallpaper.bmp
import -window root "$sandbox/root.png" || fail "the root window cannot be read"
differ=$(compare -metric AE "$sandbox/root.png" "$picture" null: 2>&1)
[ "$differ" = 0 ] || fail "the root window differs from the picture in $differ pixels"
echo "1 passed, 0 failed"

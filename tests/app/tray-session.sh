# Sourced by the tests that drive vexa in a real session: a home of its own, an X server (Xvfb) with a window
# manager (openbox) and a tray (trayer), vexa started in it, its tray icon and its menu.
fail() {
  echo "FAIL: $*"
  exit 1
}

# Skips the test (exit 0 with "SKIP:") when a program it needs is missing.
session_requires() {
  local t
  for t in "$@"; do command -v "$t" >/dev/null || { echo "SKIP: $t is not installed"; exit 0; }; done
}

# A sandboxed home and runtime folder, an X server of the size given, openbox and trayer; everything started
# ends with the test.
session_start() {
  sandbox=$(mktemp -d)
  pids=()
  trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$sandbox"' EXIT
  export HOME=$sandbox XDG_CONFIG_HOME=$sandbox/config XDG_DATA_HOME=$sandbox/data XDG_RUNTIME_DIR=$sandbox/run \
    TMPDIR=$sandbox/tmp
  mkdir -p "$XDG_RUNTIME_DIR" "$TMPDIR" && chmod 700 "$XDG_RUNTIME_DIR"
  unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
  export LANG=C.UTF-8 LANGUAGE=en QT_QPA_PLATFORM=xcb
  local n display=
  for n in $(seq 70 99); do
    [ -e /tmp/.X$n-lock ] && continue
    Xvfb :$n -screen 0 "$1x24" -nolisten tcp -noreset >"$sandbox/xvfb.log" 2>&1 &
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
}

# Starts vexa (its output in $sandbox/out and err) and finds its tray icon: the one small visible window of the
# program, inside trayer's. Sets vexa_pid and icon.
session_start_vexa() {
  "$@" >"$sandbox/out" 2>"$sandbox/err" &
  vexa_pid=$!
  pids+=($vexa_pid)
  icon=
  local w
  for _ in $(seq 100); do
    for w in $(xdotool search --onlyvisible --class vexa 2>/dev/null); do
      eval "$(xdotool getwindowgeometry --shell "$w")"
      if [ "$WIDTH" -le 48 ] && [ "$HEIGHT" -le 48 ]; then icon=$w; return 0; fi
    done
    kill -0 "$vexa_pid" 2>/dev/null || fail "vexa ended: $(cat "$sandbox/err")"
    sleep 0.2
  done
  fail "no tray icon: $(cat "$sandbox/out" "$sandbox/err")"
}

# A right click on the icon opens the menu, a second and larger window of the program; retried, as synthetic
# clicks on tray icons are not always delivered. Sets menu; false when five clicks opened nothing.
open_menu() {
  local w
  menu=
  for _ in 1 2 3 4 5; do
    xdotool mousemove --window "$icon" 8 8 click 3
    for _ in $(seq 20); do
      for w in $(xdotool search --onlyvisible --class vexa 2>/dev/null); do
        [ "$w" = "$icon" ] && continue
        eval "$(xdotool getwindowgeometry --shell "$w")"
        if [ "$HEIGHT" -gt 200 ]; then menu=$w; return 0; fi
      done
      sleep 0.1
    done
  done
  return 1
}

# What a test that drives windows through the accessibility bus needs besides the session; sets py to the
# Python that carries the accessibility bindings (Debian's: another python3 first in PATH may not). Skips
# the test when they are not installed.
session_requires_atspi() {
  [ -x /usr/libexec/at-spi-bus-launcher ] || { echo "SKIP: at-spi2-core is not installed"; exit 0; }
  py=python3
  [ -x /usr/bin/python3 ] && py=/usr/bin/python3
  $py -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit 0; }
}

# Waits up to ten seconds for a visible window whose title matches the pattern and activates it. Sets found;
# false when none came.
activate_window() {
  found=
  for _ in $(seq 100); do
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [ -n "$found" ] && break
    sleep 0.1
  done
  [ -n "$found" ] || return 1
  xdotool windowactivate --sync "$found" 2>/dev/null || xdotool windowfocus --sync "$found"
  sleep 0.5
}

# The menu's "Open" entry (by its key) opens the settings window, which is then activated. Sets window.
open_settings_window() {
  open_menu || fail "the menu did not open after 5 clicks"
  xdotool key o
  window=
  for _ in $(seq 150); do
    window=$(xdotool search --onlyvisible --name '^Vexa Settings$' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no settings window after choosing Open: $(cat "$sandbox/err")"
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
  sleep 1
}

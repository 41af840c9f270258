#!/usr/bin/env bash
# vexa in the sessions users have: two X displays of one user (each runs its own copy, and the commands reach
# the copy of their own session), two users (runtime folders), logout (SIGTERM/SIGINT end it cleanly and
# write the start-at-login entry), a dead display, an unusable data folder in tray mode, calendar changes
# made by another program while it runs, a settings file broken while it runs, no photo packs at all, and
# XFCE's xfconf taking a new picture at every refresh.
# Usage: vexa_session.sh VEXA VEXA-TOOL
set -u
vexa=$1
tool=$2
fail() { echo "FAIL: $*"; exit 1; }
for t in Xvfb; do command -v $t >/dev/null || { echo "SKIP: $t is not installed"; exit 0; }; done

sandbox=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$sandbox"; }
trap cleanup EXIT
export HOME=$sandbox XDG_CONFIG_HOME=$sandbox/config XDG_DATA_HOME=$sandbox/data TMPDIR=$sandbox/tmp
export XDG_RUNTIME_DIR=$sandbox/run
mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$sandbox/run2" "$TMPDIR"
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY XDG_CURRENT_DESKTOP QT_QPA_PLATFORM
export LANG=C.UTF-8 LANGUAGE=en
data=$XDG_DATA_HOME/Tarvel/Desktop

# Two X servers: two sessions of one user.
displays=()
for n in $(seq 60 99); do
  [ ${#displays[@]} -ge 2 ] && break
  [ -e /tmp/.X$n-lock ] && continue
  Xvfb :$n -screen 0 640x480x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
  [ -e /tmp/.X11-unix/X$n ] && displays+=(:$n)
done
[ ${#displays[@]} -eq 2 ] || fail "two X servers could not be started"
A=${displays[0]} B=${displays[1]}

# Starts a resident copy (output in $sandbox/$1.out) and waits until it has printed its data folder.
start() {
  local name=$1; shift
  env "$@" "$vexa" >"$sandbox/$name.out" 2>&1 &
  started=$!
  pids+=($started)
  for _ in $(seq 150); do grep -q "data folder" "$sandbox/$name.out" && return 0; sleep 0.1; done
  fail "$name did not start: $(cat "$sandbox/$name.out")"
}
# Waits for a process to end; its exit code in $code.
ended() {
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$1" 2>/dev/null && fail "$2 did not end"
  wait "$1"; code=$?
}

# ---- two displays, two runtime folders ----
start a DISPLAY=$A; pa=$started
start b DISPLAY=$B; pb=$started
grep -q "already running" "$sandbox/b.out" && fail "the second display's copy was refused: $(cat "$sandbox/b.out")"
out=$(DISPLAY=$A "$vexa" --once 2>&1); [[ $out == *"already running in this session"* ]] || fail "a second copy on A: $out"
DISPLAY=$B "$vexa" --quit || fail "--quit on B"
ended $pb "B's copy"; [ $code -eq 0 ] || fail "B's copy ended with $code"
kill -0 $pa 2>/dev/null || fail "--quit on B ended A's copy"
# Another user (another runtime folder) neither reaches nor blocks this copy.
DISPLAY=$A XDG_RUNTIME_DIR=$sandbox/run2 "$vexa" --refresh 2>/dev/null && fail "another user's --refresh reached A"
[ -z "$(find /tmp -maxdepth 1 -name 'vexa-*' -newer "$sandbox/a.out" -type s 2>/dev/null)" ] || fail "a socket in /tmp"
ls "$XDG_RUNTIME_DIR" | grep -q '\.socket$' || fail "no socket in the runtime folder"

# ---- logout: SIGTERM ends it cleanly and writes the start-at-login entry ----
rm -f "$XDG_CONFIG_HOME/autostart/vexa.desktop"
kill -TERM $pa
ended $pa "A's copy on SIGTERM"; [ $code -eq 0 ] || fail "SIGTERM: exit code $code: $(cat "$sandbox/a.out")"
grep -q "^Exec=\"$(readlink -f "$vexa")\" /a" "$XDG_CONFIG_HOME/autostart/vexa.desktop" 2>/dev/null ||
  fail "no start-at-login entry after SIGTERM"
ls "$XDG_RUNTIME_DIR" | grep -q '\.socket$' && fail "the socket stayed after SIGTERM"
start a2 DISPLAY=$A; pa=$started
kill -INT $pa
ended $pa "A's copy on SIGINT"; [ $code -eq 0 ] || fail "SIGINT: exit code $code"
# Killed without a chance to clean up: the next start takes over the stale socket.
start a3 DISPLAY=$A; pa=$started
kill -KILL $pa; wait $pa 2>/dev/null
start a4 DISPLAY=$A; pa=$started
DISPLAY=$A "$vexa" --quit || fail "--quit after a stale socket"
ended $pa "the copy after a stale socket"

# ---- a display that cannot be reached ----
out=$(DISPLAY=:59999 "$vexa" --once 2>"$sandbox/err"); code=$?
[ $code -eq 0 ] || fail "--once on a dead display exited with $code: $(cat "$sandbox/err")"
grep -q 'the X display ":59999" cannot be reached' "$sandbox/err" || fail "dead display not said: $(cat "$sandbox/err")"
[[ $out == *"headless desktop"* ]] || fail "--once on a dead display wrote no pictures: $out"
DISPLAY=:59999 "$vexa" >/dev/null 2>"$sandbox/err"; code=$?
[ $code -eq 1 ] || fail "the resident copy on a dead display exited with $code"
grep -q "cannot be reached" "$sandbox/err" || fail "not said: $(cat "$sandbox/err")"

# ---- a data folder that cannot be used, resident ----
cp "$XDG_CONFIG_HOME/Tarvel/Vexa.conf" "$sandbox/Vexa.conf.good"
printf 'DataFolder=/proc/vexa-data/\n' >"$XDG_CONFIG_HOME/Tarvel/Vexa.conf"
for args in "" "--headless"; do
  env -u DISPLAY "$vexa" $args >/dev/null 2>"$sandbox/err"; code=$?
  [ $code -eq 1 ] || fail "an unusable data folder ($args) exited with $code: $(cat "$sandbox/err")"
  grep -q "/proc/vexa-data/" "$sandbox/err" || fail "the folder is not named: $(cat "$sandbox/err")"
done
cp "$sandbox/Vexa.conf.good" "$XDG_CONFIG_HOME/Tarvel/Vexa.conf"

# ---- calendar changes by another program reach the running copy; a broken settings file is left alone ----
start c DISPLAY=$A; pc=$started
grep -q "no D-Bus" "$sandbox/c.out" && fail "a note about the bus on plain X11"
printf '{"kind": "holiday", "summary": "Founders Day", "start": "%s"}' "$(date +%Y-%m-15)" >"$sandbox/h.json"
stamp=$(stat -c %Y "$data/wallpaper.bmp"); sleep 1.1
"$tool" calendar --data "$data" add "$sandbox/h.json" >/dev/null || fail "vexa-tool calendar add"
for _ in $(seq 80); do [ "$(stat -c %Y "$data/wallpaper.bmp")" != "$stamp" ] && break; sleep 0.1; done
[ "$(stat -c %Y "$data/wallpaper.bmp")" != "$stamp" ] || fail "a holiday added by vexa-tool was not shown"
printf 'garbage, not settings' >"$data/vexa.ini"
for _ in $(seq 50); do grep -q "changed but cannot be read" "$sandbox/c.out" && break; sleep 0.1; done
grep -q "changed but cannot be read" "$sandbox/c.out" || fail "a broken settings file was not said"
DISPLAY=$A "$vexa" --refresh || fail "--refresh"
sleep 1
[ "$(cat "$data/vexa.ini")" = "garbage, not settings" ] || fail "the broken settings file was saved over"
DISPLAY=$A "$vexa" --quit; ended $pc "the calendar copy"
rm -f "$data/vexa.ini"

# ---- no photo packs: said, with the calendar on a plain background ----
mkdir -p "$sandbox/bare"
cp "$vexa" "$sandbox/bare/vexa"
out=$(env -u DISPLAY "$sandbox/bare/vexa" --once 2>"$sandbox/err") || fail "without photos: exit $?"
grep -q "no photo pack was found (Vexa looked in $sandbox/bare/Pictures/" "$sandbox/err" ||
  fail "no photos not said: $(cat "$sandbox/err")"

# ---- XFCE: every refresh gives xfconf a new value ----
xfconfd=/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd
if command -v dbus-run-session >/dev/null && command -v xfconf-query >/dev/null && [ -x $xfconfd ]; then
  cat >"$sandbox/xfce.sh" <<XFCE
$xfconfd & sleep 0.5
export DISPLAY=$A XDG_CURRENT_DESKTOP=XFCE
"$vexa" --once >/dev/null 2>&1 || exit 11
first=\$(xfconf-query -c xfce4-desktop -l -v | grep last-image)
"$vexa" --once >/dev/null 2>&1 || exit 12
second=\$(xfconf-query -c xfce4-desktop -l -v | grep last-image)
echo "\$first" >"$sandbox/xfce-first"; echo "\$second" >"$sandbox/xfce-second"
[ -n "\$first" ] && [ "\$first" != "\$second" ] || exit 13
kill %1
XFCE
  dbus-run-session -- bash "$sandbox/xfce.sh" || fail "xfconf did not get a new picture ($?): $(cat "$sandbox"/xfce-* 2>/dev/null)"
fi

# ---- GNOME's settings without a session bus: an error in words, and no bus started ----
out=$(XDG_CURRENT_DESKTOP=GNOME DISPLAY=$A "$vexa" --once 2>&1) && fail "GNOME without a bus reported success: $out"
[[ $out == *"no D-Bus session bus"* ]] || fail "GNOME without a bus: $out"
pgrep -u "$(id -u)" -f "dbus-daemon.*--autolaunch" >/dev/null && fail "a bus was started"
echo "1 passed, 0 failed"

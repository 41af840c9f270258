#!/usr/bin/env bash
# vexa --command as desktops' shortcuts and scripts use it: a command reaches the copy running in this
# session and acts there; an unknown name, a monitor or a page out of range is refused with exit status 2 and
# words; without a running copy the status is 1. Runs without a display (the desktop is headless).
set -u
vexa=$1
fail() { echo "FAIL: $*"; exit 1; }

sandbox=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$sandbox"' EXIT
export HOME=$sandbox XDG_CONFIG_HOME=$sandbox/config XDG_DATA_HOME=$sandbox/data XDG_RUNTIME_DIR=$sandbox/run TMPDIR=$sandbox/tmp
mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$TMPDIR"
unset DISPLAY WAYLAND_DISPLAY
data=$XDG_DATA_HOME/Tarvel/Desktop

"$vexa" --help | grep -q -- "--command NAME" || fail "--help does not list --command"
"$vexa" --help | grep -q "^  toggle_calendar " || fail "--help does not list the command names"

# Checked before anything is sent: unknown names and pages, options --command does not take.
expect() {  # STATUS WORDS ARGS...
  local status=$1 words=$2; shift 2
  err=$("$vexa" "$@" 2>&1); got=$?
  [ $got -eq "$status" ] || fail "vexa $* exited with $got, not $status: $err"
  [[ $err == *"$words"* ]] || fail "vexa $* said: $err"
}
expect 2 "'nosuch' is no command of Vexa" --command nosuch
expect 2 "needs a command name" --command
expect 2 "the main window's pages are editions, photos, layout, options, holidays" --command open --page 9
expect 2 "monitors are counted from 0" --command next --monitor -1
expect 2 "is not an option of --command" --command next --bogus
# Nothing runs yet.
expect 1 "Vexa is not running in this session, so --command next has nothing to do" --command next

# A copy with two monitors, the second left of the first.
"$vexa" --headless --monitors '640x360+0+0;320x240-320+0' >"$sandbox/out" 2>&1 & pid=$!
for _ in $(seq 100); do grep -q "wallpaper written" "$sandbox/out" && break; sleep 0.1; done
grep -q "wallpaper written" "$sandbox/out" || fail "vexa did not start: $(cat "$sandbox/out")"

# Waits until the wallpaper was written again after STAMP.
composed_after() {
  for _ in $(seq 80); do [ "$(stat -c %.9Y "$data/wallpaper.bmp")" != "$1" ] && return 0; sleep 0.1; done
  return 1
}
for command in "next --monitor 1" "toggle_calendar --monitor 0" "refresh"; do
  stamp=$(stat -c %.9Y "$data/wallpaper.bmp")
  sleep 0.05
  # shellcheck disable=SC2086
  "$vexa" --command $command || fail "--command $command exited with $?"
  composed_after "$stamp" || fail "--command $command did not compose the wallpaper again"
done
# The receiving copy counts its monitors.
expect 2 "the running Vexa has no such monitor" --command next --monitor 2
# The old requests still reach it.
"$vexa" --prev || fail "--prev exited with $?"
# A window of the copy: the journal opens (off screen) and the copy keeps running.
"$vexa" --command calendar_day --args 20261224 || fail "--command calendar_day exited with $?"
"$vexa" --command quick_note || fail "--command quick_note exited with $?"
sleep 0.5
kill -0 $pid 2>/dev/null || fail "vexa ended after opening its windows: $(cat "$sandbox/out")"

"$vexa" --quit || fail "--quit did not reach the copy"
for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "vexa did not end"
wait $pid || fail "vexa ended with $?"
pid=
echo "1 passed, 0 failed"

#!/usr/bin/env bash
# The settings window's holidays page in a real session (Xvfb, openbox, trayer) while another program changes
# the calendar store: New, a summary typed, a holiday added by vexa-tool, typing again, Escape. Then the
# window left open while vexa-tool adds 100 holidays, one every 50 ms, with keys typed meanwhile. Vexa must
# not crash, and every holiday is stored, the one typed into with all its keys.
# Usage: vexa_calendar_store.sh VEXA VEXA-TOOL
set -u
vexa=$1
tool=$2
source "$(dirname "$0")/tray-session.sh"
session_requires Xvfb openbox trayer xdotool
session_start 1280x800
data=$XDG_DATA_HOME/Tarvel/Desktop
session_start_vexa "$vexa" --desktop x11
for _ in $(seq 150); do grep -q "wallpaper written" "$sandbox/out" && break; sleep 0.1; done

add_holiday() {  # NUMBER: a holiday of another program's
  printf '{"kind": "holiday", "summary": "Outside %s", "start": "2027-03-%02d"}\n' "$1" $((1 + $1 % 28)) \
    >"$sandbox/h.json"
  "$tool" calendar --data "$data" add "$sandbox/h.json" >/dev/null || fail "vexa-tool could not add holiday $1"
}
alive() { kill -0 "$vexa_pid" 2>/dev/null || fail "vexa ended ($1): $(tail -20 "$sandbox/err")"; }
holidays() { find "$data/Calendars" -name '*.xholiday' | wc -l; }
# Waits up to 20 s for a condition (a command line), as the program under load may take a while.
await() {
  for _ in $(seq 200); do eval "$1" && return 0; sleep 0.1; done
  return 1
}
summaries() { "$tool" calendar --data "$data" month 2027-03; "$tool" calendar --data "$data" month "$(date +%Y-%m)"; }
open_holidays() {
  "$vexa" --command calendar_holiday || fail "the holidays page did not open"
  activate_window '^Vexa Settings$' || fail "no settings window: $(cat "$sandbox/err")"
  sleep 0.5
}

open_holidays
xdotool key alt+n  # New
await '[ "$(holidays)" = 1 ]' || fail "New made no holiday"
xdotool key alt+s ctrl+a  # the summary, its text chosen to be replaced
xdotool type --delay 60 "Team"
await 'summaries | grep -q "\"Team\""' || fail "the summary typed was not saved: $(summaries | grep -o '"summary": "[^"]*"')"
add_holiday 0
sleep 1.5  # the store is read again half a second after the change
alive "after another program's change"
xdotool type --delay 60 " day"
sleep 0.3
alive "typing after the change"
xdotool key Escape
for _ in $(seq 50); do xdotool search --onlyvisible --name '^Vexa Settings$' >/dev/null 2>&1 || break; sleep 0.1; done
sleep 0.5
alive "after Escape"
[ "$(holidays)" = 2 ] || fail "$(holidays) holidays stored instead of 2"
summaries | grep -q "Team day" || fail "the typed summary is not stored: $(summaries)"

# The window left open while another program adds 100 holidays, keys typed meanwhile.
open_holidays
xdotool key alt+n
await '[ "$(holidays)" = 3 ]' || fail "New made no holiday the second time"
xdotool key alt+s ctrl+a
xdotool type --delay 60 "Key"
await 'summaries | grep -q "\"Key\""' || fail "the summary typed was not saved: $(summaries | grep -o '"summary": "[^"]*"')"
(for n in $(seq 1 100); do add_holiday "$n"; sleep 0.05; done; touch "$sandbox/added") &
adder=$!
typed=0
while [ ! -e "$sandbox/added" ]; do
  xdotool key x
  typed=$((typed + 1))
  sleep 0.2
  kill -0 "$vexa_pid" 2>/dev/null || break
done
wait "$adder"
alive "while 100 holidays were added"
keys=$(printf 'x%.0s' $(seq "$typed"))
# Every key reaches the store a moment after the last one.
await 'summaries | grep -q "\"Key$keys\""' ||
  fail "the holiday typed into lost keys ($typed typed): $(summaries | grep -o '"summary": "Key[^"]*"')"
xdotool key Escape
sleep 1
alive "after the window closed"
[ "$(holidays)" = 103 ] || fail "$(holidays) holidays stored instead of 103"
echo "the holidays page kept working while another program added 101 holidays; all $(holidays) are stored"

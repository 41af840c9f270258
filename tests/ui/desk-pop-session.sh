#!/usr/bin/env bash
# The pop-up of a day's several pictures on a real desktop window (Xvfb, openbox): hovering the area opens it
# by the pointer, inside the screen at its bottom-right corner; the pointer may go into it, a click on a
# picture raises that picture's command and closes it; leaving for another area closes it; opened by a click it
# takes the keyboard.
# Usage: desk-pop-session.sh DESK_POP_SESSION
set -u
program=$1
source "$(dirname "$0")/../app/tray-session.sh"
session_requires Xvfb openbox trayer xdotool
session_start 1280x800
"$program" >"$sandbox/out" 2>"$sandbox/err" &
pids+=($!)
for _ in $(seq 100); do grep -q ready "$sandbox/out" && break; sleep 0.1; done
grep -q ready "$sandbox/out" || fail "the windows did not start: $(cat "$sandbox/err")"
sleep 0.5
pop() { xdotool search --onlyvisible --class desk_pop_session 2>/dev/null | head -1; }
wait_pop() { # $1: shown or gone
  for _ in $(seq 40); do
    if [ "$1" = shown ]; then [ -n "$(pop)" ] && return 0; else [ -z "$(pop)" ] && return 0; fi
    sleep 0.1
  done
  return 1
}

# The pictures' area is 1200..1240 × 700..760: the pop-up opens to the pointer's left and above it.
xdotool mousemove 1220 730
wait_pop shown || fail "hovering the pictures opened no pop-up: $(cat "$sandbox/err")"
eval "$(xdotool getwindowgeometry --shell "$(pop)")"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1280 ] && [ $((Y + HEIGHT)) -le 800 ] ||
  fail "the pop-up reaches off the screen: ${WIDTH}x$HEIGHT+$X+$Y"
[ "$X" -le 1220 ] && [ $((X + WIDTH)) -gt 1220 ] && [ "$Y" -le 730 ] && [ $((Y + HEIGHT)) -gt 730 ] ||
  fail "the pop-up is not under the pointer: ${WIDTH}x$HEIGHT+$X+$Y"
# Into the pop-up, onto its first picture: it stays; a click raises that picture's command.
xdotool mousemove $((X + 20)) $((Y + 12))
sleep 0.5
[ -n "$(pop)" ] || fail "the pop-up went when the pointer went into it"
xdotool click 1
for _ in $(seq 40); do grep -q "raised" "$sandbox/out" && break; sleep 0.1; done
grep -qx "raised 0 calendar_event uid-0" "$sandbox/out" || fail "the first picture raised: $(grep raised "$sandbox/out")"
wait_pop gone || fail "the pop-up stayed after a picture was chosen"
# Back on the pictures it opens again; off to the day it goes, and the day answers as before.
xdotool mousemove 1220 730
wait_pop shown || fail "the pop-up did not open again"
xdotool mousemove 150 130
wait_pop gone || fail "the pop-up stayed when the pointer left for the day"
xdotool click 1
for _ in $(seq 40); do grep -q "calendar_day" "$sandbox/out" && break; sleep 0.1; done
grep -qx "raised 0 calendar_day 20261201" "$sandbox/out" || fail "the day did not answer: $(cat "$sandbox/out")"
# A click on the pictures' area (where the hovered pop-up leaves it free) opens the pop-up with the keyboard:
# Down goes to the second picture, Enter picks it.
xdotool mousemove 1220 730
wait_pop shown || fail "the pop-up did not open a third time"
xdotool mousemove 1236 756
sleep 0.3
xdotool click 1
sleep 0.5
[ -n "$(pop)" ] || fail "a click on the pictures left no pop-up"
xdotool key Down Return
for _ in $(seq 40); do grep -q "uid-1" "$sandbox/out" && break; sleep 0.1; done
grep -qx "raised 0 calendar_event uid-1" "$sandbox/out" || fail "the keys picked no second picture: $(grep raised "$sandbox/out")"
wait_pop gone || fail "the pop-up stayed after Enter"
[ "$(grep -c raised "$sandbox/out")" = 3 ] || fail "other commands were raised: $(cat "$sandbox/out")"
echo "PASS"

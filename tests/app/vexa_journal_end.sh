#!/usr/bin/env bash
# Text typed into the journal is kept however the program ends, in a real session (Xvfb, openbox, trayer):
# the page holds all of it afterwards, not only the first key. MODE is how it ends:
#   exit     Exit from the tray menu
#   quit     vexa --quit
#   term     SIGTERM (as at a logout)
#   display  the X server goes away with the window open
#   failing  the page cannot be written: Exit from the menu is refused with a message and the text stays;
#            vexa --quit then keeps it in a recovery copy, and the next start puts it back on request
# Usage: vexa_journal_end.sh VEXA VEXA-TOOL MODE
set -u
vexa=$1
tool=$2
mode=$3
source "$(dirname "$0")/tray-session.sh"
session_requires Xvfb openbox trayer xdotool
session_start 1280x800
data=$XDG_DATA_HOME/Tarvel/Desktop
today=$(date +%Y%m%d)
page=$data/Calendars/Default/Journals/${today:0:4}/$today.xjournal

start_vexa() {
  session_start_vexa "$vexa" --desktop x11
  for _ in $(seq 150); do grep -q "wallpaper written" "$sandbox/out" && break; sleep 0.1; done
}
open_journal() {
  "$vexa" --command journals || fail "the journal did not open"
  activate_window '^Journal$' || fail "no journal window: $(cat "$sandbox/err")"
}
ended() {
  for _ in $(seq 150); do kill -0 "$vexa_pid" 2>/dev/null || return 0; sleep 0.1; done
  return 1
}
# The rich text of a page (its body, the first stream of its group) as plain text.
text_of() {
  "$tool" container extract "$1" Journal 0 2 >"$sandbox/body.rtf" 2>/dev/null || return 1
  QT_QPA_PLATFORM=offscreen "$tool" rtf to-html "$sandbox/body.rtf" "$sandbox/body.html" >/dev/null 2>&1 || return 1
  cat "$sandbox/body.html"
}

start_vexa
open_journal
xdotool type --delay 30 "Frost on the window"
for _ in $(seq 20); do [ -f "$page" ] && break; sleep 0.1; done
[ -f "$page" ] || fail "typing did not start the page"
if [ "$mode" = failing ]; then
  # The page's place taken by a folder: no save can replace it.
  rm -f "$page" && mkdir "$page"
fi
xdotool type --delay 30 ", geese overhead"
sleep 1.8  # the last keys reach the window (the automatic save comes two seconds after the last)
case "$mode" in
  exit | failing)
    open_menu || fail "the menu did not open for Exit"
    xdotool key Up Return
    ;;
  quit) "$vexa" --quit ;;
  term) kill -TERM "$vexa_pid" ;;
  display) kill "${pids[0]}" ;;  # the X server
  *) fail "unknown mode $mode" ;;
esac

if [ "$mode" = failing ]; then
  # Exit is refused: the program stays, says why, and the text stays in the window.
  sleep 2
  kill -0 "$vexa_pid" 2>/dev/null || fail "vexa ended although the text could not be saved"
  box=$(xdotool search --onlyvisible --name '^Vexa$' 2>/dev/null | wc -l)
  [ "$box" -ge 1 ] || fail "no message"
  xdotool key Return  # the box saying why the save failed
  sleep 0.5
  xdotool key Return  # the box saying why Vexa stays
  sleep 0.5
  "$vexa" --quit
  ended || fail "vexa --quit did not end it"
  grep -q "recovery\|kept in" "$sandbox/err" || fail "where the text went was not said: $(cat "$sandbox/err")"
  copy=$(find "$data/Recovered" -name '*.xjournal' | head -1)
  [ -n "$copy" ] || fail "no recovery copy: $(find "$data" -maxdepth 3)"
  text_of "$copy" | grep -q "Frost on the window, geese overhead" || fail "the recovery copy lacks the text"
  # The next start offers it back; "Put Back" puts it into the page.
  rmdir "$page"
  start_vexa
  activate_window '^Vexa$' || fail "the recovery copy was not offered: $(cat "$sandbox/err")"
  xdotool key alt+p
  for _ in $(seq 50); do [ -f "$page" ] && break; sleep 0.1; done
  text_of "$page" | grep -q "Frost on the window, geese overhead" || fail "the page was not put back"
  [ -z "$(find "$data/Recovered" -name '*.xjournal')" ] || fail "the recovery copy stayed after it was put back"
  echo "a page that cannot be written keeps Vexa open, goes to a recovery copy at --quit, and comes back"
  exit 0
fi

ended || fail "vexa did not end ($mode)"
text_of "$page" | grep -q "Frost on the window, geese overhead" ||
  fail "the page does not hold what was typed after the first key ($mode): $(text_of "$page"; cat "$sandbox/err")"
echo "the journal's text is kept when vexa ends by $mode"

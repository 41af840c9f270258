#!/usr/bin/env bash
# vexaimp as a user runs it: a copied old folder is imported with --from/--data/--yes, vexa-tool then shows the
# holidays and journals; a second run adds nothing; damaged old files are counted and fail the run; without
# --data it writes where vexa reads; it refuses to run beside vexa; a Wine installation is found by itself.
set -u
imp=$1 tool=$2 vexa=$3
fail() { echo "FAIL: $*"; exit 1; }

sandbox=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$sandbox"' EXIT
export HOME=$sandbox XDG_CONFIG_HOME=$sandbox/config XDG_DATA_HOME=$sandbox/data XDG_RUNTIME_DIR=$sandbox/run TMPDIR=$sandbox/tmp
mkdir -p "$XDG_RUNTIME_DIR" "$TMPDIR"
unset WINEPREFIX DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=offscreen

# The old program's files: the textual form, Windows-1252 texts ("caf\xe9"), a quoted quote, a continuation.
old=$sandbox/old
mkdir -p "$old"
printf "object APXSkinDiary1: TAPXSkinDiary\r\n  DocType = 'APXDiary'\r\n  Data = <\r\n    item\r\n      idx = '2024/05/12'\r\n      Lines = 'Caf'#233' with Ann''s friends' +\r\n        ' at noon'\r\n      Title = 'Sunday'\r\n    end\r\n    item\r\n      idx = '2024/05/13'\r\n      Lines = 'Work'\r\n      Title = 'Monday'\r\n    end>\r\nend\r\n" > "$old/wdiary.dat"
printf "object TAPXSkinHoliday\r\n  Data = <\r\n    item\r\n      idx = '2020/05/20'\r\n      Title = 'Garden day'\r\n      Schedule = schYearly\r\n    end\r\n    item\r\n      idx = '2024/05/25'\r\n      Title = 'Fair'\r\n      Schedule = schMonthly\r\n    end>\r\nend\r\n" > "$old/wholiday.dat"
printf "object WNotes1: TWNotes\r\n  QuickNote.Strings = (\r\n    'one'\r\n    'two'\r\n    'three')\r\nend\r\n" > "$old/wnotes.dat"

out=$("$imp" --from "$old" --data "$sandbox/d1" --yes) || fail "the import exited with $?: $out"
[[ $out == *"diary pages: 2 imported, 0 skipped, 0 failed; holidays: 2 imported, 0 skipped, 0 failed; quick notes: 1 imported"* ]] || fail "counts: $out"
month=$("$tool" calendar --data "$sandbox/d1" month 2024-05) || fail "vexa-tool month exited with $?"
[[ $month == *'"summary": "Garden day"'* ]] || fail "the yearly holiday is not in May 2024: $month"
[[ $month == *'"summary": "Fair"'* ]] || fail "the one-time holiday is missing: $month"
[[ $month == *' - Sunday"'* && $month == *' - Monday"'* ]] || fail "the journals are missing: $month"
june=$("$tool" calendar --data "$sandbox/d1" month 2024-06)
[[ $june == *'"summary": "Fair"'* ]] && fail "a monthly schedule must give a one-time holiday"
[[ $("$tool" calendar --data "$sandbox/d1" month 2031-05) == *'"summary": "Garden day"'* ]] || fail "the yearly holiday does not repeat"

# A second run adds nothing.
out=$("$imp" --from "$old" --data "$sandbox/d1" --yes) || fail "the second import exited with $?"
[[ $out == *"diary pages: 0 imported, 2 skipped, 0 failed; holidays: 0 imported, 2 skipped"* ]] || fail "second run: $out"
[ "$(ls "$sandbox/d1/Calendars/Default/Holidays" | grep -c '\.xholiday$')" = 2 ] || fail "holidays were duplicated"

# Damaged old files: counted, named with code 44, and the run fails.
bad=$sandbox/bad
mkdir -p "$bad"
printf "object X: Y\r\n  Data = <\r\n    item\r\n      Title = 'open\r\n    end>\r\nend\r\n" > "$bad/wdiary.dat"
printf "object X: Y\r\n  Data = <\r\n    item\r\n      Title = 'x'#1000\r\n    end>\r\nend\r\n" > "$bad/wholiday.dat"
out=$("$imp" --from "$bad" --data "$sandbox/d2" --yes 2>"$sandbox/err"); status=$?
[ $status -eq 1 ] || fail "damaged files must fail the run, not exit with $status"
[[ $out == *"diary pages: 0 imported, 1 skipped, 0 failed; holidays: 0 imported, 1 skipped"* ]] || fail "damaged counts: $out"
grep -q "wdiary.dat: damaged (an unterminated string at line 4); no page read (code 44)" "$sandbox/err" || fail "not said: $(cat "$sandbox/err")"
grep -q "wholiday.dat: damaged (a character code above 255" "$sandbox/err" || fail "not said: $(cat "$sandbox/err")"

# Without --data it writes where vexa reads, and vexa-tool finds it there.
out=$("$imp" --from "$old" --yes) || fail "the import into the default folder exited with $?"
data=$XDG_DATA_HOME/Tarvel/Desktop
[[ $out == *"into $data/Calendars"* ]] || fail "not the main program's data folder: $out"
[[ $("$tool" calendar --data "$data" month 2024-05) == *'"summary": "Fair"'* ]] || fail "vexa's store lacks the import"

# Never beside a running vexa.
"$vexa" >"$sandbox/vexa.out" 2>&1 & pid=$!
for _ in $(seq 100); do grep -q "data folder" "$sandbox/vexa.out" && break; sleep 0.1; done
grep -q "data folder" "$sandbox/vexa.out" || fail "vexa did not start: $(cat "$sandbox/vexa.out")"
out=$("$imp" --from "$old" --data "$sandbox/d3" --yes 2>&1); status=$?
[ $status -eq 3 ] && [[ $out == *"Vexa is running"* ]] || fail "an import beside vexa: $status $out"
[ -e "$sandbox/d3" ] && fail "an import beside vexa wrote something"
"$vexa" --quit || fail "vexa --quit"
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
pid=

# Nothing installed: said so; a Wine installation is found through its registry.
out=$("$imp" --yes) || fail "nothing installed must not be an error ($?)"
[[ $out == *"Tarvel Desk Almanac 5 was not found (looked in the Wine installation in $HOME/.wine)"* ]] || fail "not said: $out"
export WINEPREFIX=$sandbox/wine
mkdir -p "$WINEPREFIX/drive_c/Program Files/Tarvel/DA5"
cp "$old"/*.dat "$WINEPREFIX/drive_c/Program Files/Tarvel/DA5/"
printf 'WINE REGISTRY Version 2\n\n[Software\\\\Tarvel\\\\Install] 1700000000\n"Tarvel Desk Almanac 5.x"="C:\\\\Program Files\\\\Tarvel\\\\DA5\\\\"\n' > "$WINEPREFIX/user.reg"
out=$("$imp" --data "$sandbox/d4" --yes) || fail "the Wine installation: $?"
[[ $out == *"from $WINEPREFIX/drive_c/Program Files/Tarvel/DA5/"*"holidays: 2 imported"* ]] || fail "Wine: $out"

"$imp" --bogus 2>/dev/null; [ $? -eq 2 ] || fail "an unknown switch must exit with 2"
mkdir -p "$sandbox/empty"
"$imp" --from "$sandbox/empty" --yes 2>/dev/null; [ $? -eq 2 ] || fail "a folder without old files must exit with 2"
env -u QT_QPA_PLATFORM "$imp" --from "$old" 2>/dev/null; [ $? -eq 2 ] || fail "asking without a display must exit with 2"
echo "vexaimp: all checks passed"

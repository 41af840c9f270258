#!/usr/bin/env bash
# vexaimp as a user runs it: a copied old folder is imported with --from/--data/--yes, vexa-tool then shows the
# holidays and journals; a second run adds nothing; damaged old files are counted and fail the run, each said
# once; the XML filer's form is read; folders, pipes and devices in a file's place are said; without --data it
# writes where vexa reads; it refuses to run beside vexa; a Wine installation is found by itself.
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

# Each problem and the summary are said once.
all=$("$imp" --from "$bad" --data "$sandbox/d2" --yes 2>&1)
[ "$(grep -c "wdiary.dat: damaged" <<<"$all")" = 1 ] || fail "a problem said more than once: $all"
[ "$(grep -c "diary pages:" <<<"$all")" = 1 ] || fail "the summary said more than once: $all"

# The XML form as the framework's XML filer writes it (the wrapper with ObjClassName and Obj) is read.
xml=$sandbox/xml
mkdir -p "$xml"
printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<objects><o name=""><p name="ObjClassName">TAPXSkinDiary</p><o name="Obj"><p name="DocType">APXDiary</p><o name="Data"><i name=""><p name="idx">2024/07/01</p><p name="Lines">Caf\xc3\xa9</p><p name="Title">Monday</p></i></o></o></o></objects>\r\n' > "$xml/wdiary.dat"
printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<objects><o name=""><p name="ObjClassName">TAPXSkinHoliday</p><o name="Obj"><o name="Data"><i name=""><p name="idx">2024/07/04</p><p name="Title">Picnic</p><p name="Schedule">schYearly</p></i></o></o></o></objects>\r\n' > "$xml/wholiday.dat"
out=$("$imp" --from "$xml" --data "$sandbox/d5" --yes) || fail "the XML filer's form exited with $?: $out"
[[ $out == *"diary pages: 1 imported"*"holidays: 1 imported"* ]] || fail "the XML filer's form: $out"
[[ $("$tool" calendar --data "$sandbox/d5" month 2024-07) == *'"summary": "Picnic"'* ]] || fail "the XML holiday is missing"
# A file with text that gives nothing is said and fails the run rather than passing for empty.
printf '<?xml version="1.0"?>\r\n<objects><o name=""><o name="Other"><p name="idx">2024/07/01</p></o></o></objects>\r\n' > "$xml/wdiary.dat"
out=$("$imp" --from "$xml" --data "$sandbox/d5" --yes 2>&1); status=$?
[ $status -eq 1 ] && [[ $out == *"wdiary.dat: not empty, but no diary page could be read from it"* ]] || fail "a file that gives nothing: $status $out"

# A folder, a pipe or a device where an old file should be: said, never a crash or a wait without end.
odd=$sandbox/odd
for kind in folder fifo zero; do
  rm -rf "$odd"; mkdir -p "$odd"
  case $kind in
    folder) mkdir "$odd/wdiary.dat"; said="it is a folder, not a file" ;;
    fifo) mkfifo "$odd/wdiary.dat"; said="it is not a plain file" ;;
    zero) ln -s /dev/zero "$odd/wdiary.dat"; said="it is not a plain file" ;;
  esac
  cp "$old/wnotes.dat" "$odd/"
  out=$(timeout 60 "$imp" --from "$odd" --data "$sandbox/d6" --yes 2>&1); status=$?
  [ $status -eq 1 ] || fail "a $kind for wdiary.dat: exit $status: $out"
  [[ $out == *"wdiary.dat: cannot be read: $said"* ]] || fail "a $kind for wdiary.dat is not said: $out"
  [ "$(grep -c "wdiary.dat: cannot be read" <<<"$out")" = 1 ] || fail "said more than once: $out"
done

# A folder named with --from that does not exist, or is a file, is said as such.
out=$("$imp" --from "$sandbox/no-such-folder" --yes 2>&1); status=$?
[ $status -eq 2 ] && [[ $out == *"the folder $sandbox/no-such-folder does not exist"* ]] || fail "a missing folder: $status $out"
out=$("$imp" --from "$old/wnotes.dat" --yes 2>&1); status=$?
[ $status -eq 2 ] && [[ $out == *"$old/wnotes.dat is not a folder"* ]] || fail "a file for a folder: $status $out"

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

#!/usr/bin/env bash
# vexa as a user starts it: --once composes the wallpaper and ends cleanly, a running instance takes
# commands and ends on the terminate request, a second start exits at once, demo mode leaves nothing behind,
# an unusable data folder is reported. Without a display the desktop is headless: only the files are written.
set -u
vexa=$1
fail() { echo "FAIL: $*"; exit 1; }

# A home of its own: the per-user store, the data root, the lock and the socket live under it.
sandbox=$(mktemp -d)
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$sandbox"' EXIT
export HOME=$sandbox XDG_CONFIG_HOME=$sandbox/config XDG_DATA_HOME=$sandbox/data XDG_RUNTIME_DIR=$sandbox/run TMPDIR=$sandbox/tmp
mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$TMPDIR"
pid=

out=$("$vexa" --once) || fail "--once exited with $?"
data=$XDG_DATA_HOME/Tarvel/Desktop
[[ $out == *"wallpaper written to $data/wallpaper.bmp (1 monitor, headless desktop)"* ]] || fail "no picture said: $out"
[ "$(head -c 2 "$data/wallpaper.bmp")" = BM ] && [ -s "$data/0.bmp" ] || fail "the pictures were not written"
# Two monitors, the second left of the first: one picture of both, one of each.
out=$("$vexa" --once --headless --monitors '640x360+0+0,work=0,0,640,330;320x240-320+0') || fail "--monitors: $?"
[[ $out == *"(2 monitors, headless desktop)"* ]] || fail "two monitors: $out"
[ "$(od -An -t u4 -j 18 -N 4 "$data/wallpaper.bmp" | tr -d ' ')" = 960 ] || fail "the desktop picture is not 960 wide"
[ -s "$data/1.bmp" ] || fail "no picture of the second monitor"
"$vexa" --once --desktop nosuch 2>/dev/null; [ $? -eq 2 ] || fail "an unknown desktop must exit with 2"
"$vexa" --once --monitors 'x' 2>/dev/null; [ $? -eq 2 ] || fail "a bad monitor list must exit with 2"
[[ $out == *"$XDG_DATA_HOME/Tarvel/Desktop/"* ]] || fail "the default data folder was not used: $out"
grep -q "^DataFolder=$XDG_DATA_HOME/Tarvel/Desktop/$" "$XDG_CONFIG_HOME/Tarvel/Vexa.conf" || fail "DataFolder not remembered"
"$vexa" --version | grep -q '^vexa ' || fail "--version"
"$vexa" --bogus 2>/dev/null; [ $? -eq 2 ] || fail "an unknown switch must exit with 2"
err=$("$vexa" --quit 2>&1) && fail "--quit without a running instance must fail"
[[ $err == *"Vexa is not running in this session"* ]] || fail "--quit without an instance said: $err"

# A settings file that cannot be read is said so, kept aside under a new name, and the defaults are used.
printf 'not a settings file' > "$data/vexa.ini"
out=$("$vexa" --once 2>"$sandbox/err") || fail "a damaged settings file made vexa exit with $?"
[[ $out == *"settings at their defaults (the file could not be read)"* ]] || fail "damaged settings: $out"
grep -q "vexa.ini could not be read; it was kept as $data/vexa.ini.damaged-" "$sandbox/err" || fail "not said: $(cat "$sandbox/err")"
[ "$(cat "$data"/vexa.ini.damaged-*)" = "not a settings file" ] || fail "the damaged file was not kept"

out=$("$vexa" --once --demo) || fail "--demo exited with $?"
[[ $out == *"Desktopdemo/"* ]] || fail "demo mode did not use the demo folder: $out"
[ -e "$XDG_DATA_HOME/Tarvel/Desktopdemo" ] && fail "the demo folder was left behind"

# The resident instance holds the instance lock once it has printed its data folder.
"$vexa" >"$sandbox/first.out" 2>&1 & pid=$!
for _ in $(seq 100); do grep -q "data folder" "$sandbox/first.out" && break; sleep 0.1; done
grep -q "data folder" "$sandbox/first.out" || fail "the first instance did not start: $(cat "$sandbox/first.out")"
for _ in $(seq 50); do
  second=$("$vexa" --once 2>&1) || fail "second instance exited with $?"
  [[ $second == *"already running in this session"* ]] && break
  sleep 0.1
done
[[ $second == *"already running in this session"* ]] || fail "second instance did not see the first: $second"
# The running instance composes again on request.
before=$(stat -c %Y.%s "$data/wallpaper.bmp"); stamp=$(stat -c %Y "$data/wallpaper.bmp")
sleep 1.1
"$vexa" --refresh || fail "--refresh did not reach the instance"
for _ in $(seq 50); do [ "$(stat -c %Y "$data/wallpaper.bmp")" != "$stamp" ] && break; sleep 0.1; done
[ "$(stat -c %Y "$data/wallpaper.bmp")" != "$stamp" ] || fail "the instance did not compose again ($before)"
# The settings file written again with what the program has (as its own saves do): nothing is composed.
stamp=$(stat -c %Y "$data/wallpaper.bmp")
sleep 1.1
cp "$data/vexa.ini" "$sandbox/same.ini" && mv "$sandbox/same.ini" "$data/vexa.ini"
touch "$data/vexa.ini"
sleep 1.5
[ "$(stat -c %Y "$data/wallpaper.bmp")" = "$stamp" ] || fail "the same settings were composed again"
# The settings file changed by someone else (the week starting on another day, as plain XML): read again
# and composed again.
python3 - "$data/vexa.ini" <<'PY'
import re, sys, zlib
data = open(sys.argv[1], "rb").read()
text = zlib.decompress(data).decode()
changed = re.sub(r'<p name="FirstDay">\d+</p>', '<p name="FirstDay">3</p>', text, count=1)
assert changed != text, "no FirstDay in the settings"
open(sys.argv[1], "w").write(changed)
PY
for _ in $(seq 50); do [ "$(stat -c %Y "$data/wallpaper.bmp")" != "$stamp" ] && break; sleep 0.1; done
[ "$(stat -c %Y "$data/wallpaper.bmp")" != "$stamp" ] || fail "a changed settings file was not read again"
for _ in $(seq 50); do "$vexa" --quit 2>/dev/null && break; sleep 0.1; done
for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "the instance did not end on the terminate request"
wait $pid || fail "the instance ended with $?"
pid=

# A data folder that cannot be created or written: reported in words, non-zero exit.
printf 'DataFolder=/proc/vexa-data/\n' > "$XDG_CONFIG_HOME/Tarvel/Vexa.conf"
err=$("$vexa" --once 2>&1) && fail "an unusable data folder must fail"
[[ $err == *"/proc/vexa-data/"* ]] || fail "the failure does not name the folder: $err"
echo "1 passed, 0 failed"

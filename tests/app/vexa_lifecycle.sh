#!/usr/bin/env bash
# vexa as a user starts it: --once ends cleanly, a running instance ends on the terminate request, a second
# start exits at once, demo mode leaves nothing behind, an unusable data folder is reported.
set -u
vexa=$1
fail() { echo "FAIL: $*"; exit 1; }

# A home of its own: the per-user store, the data root, the lock and the socket live under it.
sandbox=$(mktemp -d)
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$sandbox"' EXIT
export HOME=$sandbox XDG_CONFIG_HOME=$sandbox/config XDG_DATA_HOME=$sandbox/data XDG_RUNTIME_DIR=$sandbox/run TMPDIR=$sandbox/tmp
mkdir -p "$XDG_RUNTIME_DIR" "$TMPDIR"
pid=

out=$("$vexa" --once) || fail "--once exited with $?"
[[ $out == *"ended cleanly"* ]] || fail "--once printed: $out"
[[ $out == *"$XDG_DATA_HOME/Tarvel/Desktop/"* ]] || fail "the default data folder was not used: $out"
grep -q "^DataFolder=$XDG_DATA_HOME/Tarvel/Desktop/$" "$XDG_CONFIG_HOME/Tarvel/Vexa.conf" || fail "DataFolder not remembered"
"$vexa" --version | grep -q '^vexa ' || fail "--version"
"$vexa" --bogus 2>/dev/null; [ $? -eq 2 ] || fail "an unknown switch must exit with 2"
"$vexa" --quit 2>/dev/null && fail "--quit without a running instance must fail"

# A settings file that cannot be read is said so, kept aside under a new name, and the defaults are used.
data=$XDG_DATA_HOME/Tarvel/Desktop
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
  [[ $second == *"another instance"* ]] && break
  sleep 0.1
done
[[ $second == *"another instance"* ]] || fail "second instance did not see the first: $second"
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

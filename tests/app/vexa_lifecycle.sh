#!/usr/bin/env bash
# vexa: --once ends cleanly; a running instance ends on the terminate request; a second start exits at once.
set -u
vexa=$1
fail() { echo "FAIL: $*"; exit 1; }

out=$("$vexa" --once) || fail "--once exited with $?"
[[ $out == *"ended cleanly"* ]] || fail "--once printed: $out"
"$vexa" --version | grep -q '^vexa ' || fail "--version"
"$vexa" --bogus 2>/dev/null; [ $? -eq 2 ] || fail "an unknown switch must exit with 2"
"$vexa" --quit 2>/dev/null && fail "--quit without a running instance must fail"

"$vexa" & pid=$!
# Until the first instance listens, a second start runs on its own; once it listens, the second exits at once.
for _ in $(seq 50); do
  second=$("$vexa" --once 2>&1) || fail "second instance exited with $?"
  [[ $second == *"another instance"* ]] && break
  sleep 0.1
done
[[ $second == *"another instance"* ]] || fail "second instance did not see the first: $second"
"$vexa" --quit || fail "--quit could not reach the running instance"
for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && { kill $pid; fail "the instance did not end on the terminate request"; }
wait $pid || fail "the instance ended with $?"
echo "1 passed, 0 failed"

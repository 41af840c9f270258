#!/usr/bin/env bash
# An installation into a fresh prefix: the programs, a valid menu entry that starts vexa, the icon it names.
set -u
build=$1
fail() { echo "FAIL: $*"; exit 1; }
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
for f in bin/vexa bin/vexaimp bin/vexa-tool; do [ -x "$prefix/$f" ] || fail "$f is not installed"; done
entry=$prefix/share/applications/vexa.desktop
[ -f "$entry" ] || fail "no menu entry"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "the menu entry is not valid"
fi
grep -qx "Exec=vexa" "$entry" && grep -qx "Icon=vexa" "$entry" || fail "the entry does not start vexa with its icon"
icon=$prefix/share/icons/hicolor/scalable/apps/vexa.svg
grep -q "<svg" "$icon" 2>/dev/null || fail "no icon"
echo "installed: programs, menu entry, icon"

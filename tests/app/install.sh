#!/usr/bin/env bash
# An installation into a fresh prefix: the programs, a valid menu entry that starts vexa, the icon it names.
set -u
build=$1
fail() { echo "FAIL: $*"; exit 1; }
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
for f in vexa vexaimp vexa-tool; do
  [ -x "$prefix/lib/vexa/$f" ] || fail "lib/vexa/$f is not installed"
  [ "$(readlink "$prefix/bin/$f")" = "../lib/vexa/$f" ] || fail "bin/$f does not lead to lib/vexa/$f"
done
[ -f "$prefix/lib/vexa/Pictures/Nature.wfp" ] || fail "the demo pack is not installed beside the programs"
entry=$prefix/share/applications/vexa.desktop
[ -f "$entry" ] || fail "no menu entry"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "the menu entry is not valid"
fi
grep -qx "Exec=vexa" "$entry" && grep -qx "Icon=vexa" "$entry" || fail "the entry does not start vexa with its icon"
icon=$prefix/share/icons/hicolor/scalable/apps/vexa.svg
grep -q "<svg" "$icon" 2>/dev/null || fail "no icon"
# The installed program, started through its command in bin, finds the demo photos beside itself.
home=$prefix/home
mkdir -p "$home"
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" QT_QPA_PLATFORM=offscreen \
  "$prefix/bin/vexa" --once --headless --monitors 640x480+0+0 >"$prefix/out" 2>&1 || fail "vexa --once: $(cat "$prefix/out")"
grep -q "no photo pack" "$prefix/out" && fail "the installed vexa does not find its demo photos"
[ -s "$home/.local/share/Tarvel/Desktop/wallpaper.bmp" ] || fail "the installed vexa wrote no wallpaper"
echo "installed: programs with the demo photos, commands, menu entry, icon"

#!/usr/bin/env bash
# The Debian package as a user meets it: built by scripts/package.sh, checked by lintian (no errors), installed
# with apt-get, its vexa run by an ordinary user from the installed path, its menu entry and icon validated,
# then removed: nothing of it may be left but the user's own data. Refuses to touch a vexa package that is
# already installed.
set -euo pipefail
cd "$(dirname "$0")/.."
fail() {
  echo "package: FAIL: $*" >&2
  exit 1
}
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
if dpkg-query -W -f='${Status}' vexa 2>/dev/null | grep -q "ok installed"; then
  fail "a vexa package is installed on this machine already: remove it first (apt-get remove vexa)"
fi

deb=$(bash scripts/package.sh | tail -1)
[ -f "$deb" ] || fail "no package was built"
echo "package: $(basename "$deb"), $(($(stat -c %s "$deb") / 1024)) KiB"

echo "package: lintian"
status=0
findings=$(lintian --fail-on error "$deb" 2>&1) || status=$?
grep -v "running with root privileges" <<<"$findings" || true
[ "$status" = 0 ] || fail "lintian found errors"

home=$(mktemp -d)
installed=0
cleanup() {
  if [ "$installed" = 1 ]; then "${sudo_cmd[@]}" apt-get remove --purge -y -qq vexa >/dev/null 2>&1 || true; fi
  rm -rf "$home"
}
trap cleanup EXIT
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "$deb" >/dev/null || fail "apt-get install"
installed=1
[ "$(command -v vexa)" = /usr/bin/vexa ] || fail "vexa is not the installed command"
desktop-file-validate /usr/share/applications/vexa.desktop || fail "the menu entry is not valid"
grep -q "<svg" /usr/share/icons/hicolor/scalable/apps/vexa.svg || fail "no icon"
grep -q "GPL-2+" /usr/share/doc/vexa/copyright || fail "the copyright file names no photo licence"

# An ordinary user (nobody, when this runs as root) with a fresh home.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$home"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
"${as_user[@]}" env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
  vexa --once --headless --monitors 1920x1080+0+0 >"$home/out" 2>&1 || fail "vexa --once: $(cat "$home/out")"
grep -q "no photo pack" "$home/out" && fail "the installed vexa does not find its demo photos"
wallpaper=$home/.local/share/Tarvel/Desktop/wallpaper.bmp
[ -s "$wallpaper" ] || fail "the installed vexa wrote no wallpaper"
[ "$(od -An -t d4 -j 18 -N 8 "$wallpaper" | tr -s ' ')" = " 1920 1080" ] || fail "the wallpaper is not 1920 x 1080"
"${as_user[@]}" env -i HOME="$home" PATH=/usr/bin:/bin vexa-tool pack list >/dev/null || fail "vexa-tool pack list"

files=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|' | grep -v '/$')
"${sudo_cmd[@]}" apt-get remove --purge -y -qq vexa >/dev/null || fail "apt-get remove"
installed=0
for f in $files; do
  [ -e "$f" ] || [ -L "$f" ] && fail "$f is left after the package was removed"
done
for d in /usr/lib/vexa /usr/share/doc/vexa; do [ ! -e "$d" ] || fail "$d is left after the package was removed"; done
[ -s "$wallpaper" ] || fail "removing the package took the user's data"
echo "package: installed, run by a user, validated and removed; the user's data stays"

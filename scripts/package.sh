#!/usr/bin/env bash
# Builds the Debian package build/vexa_VERSION_ARCH.deb from the release build: the three programs (in
# /usr/lib/vexa, with their commands in /usr/bin), the demo photo pack beside them, the menu entry and the icon,
# a copyright file naming every demo photo's author and licence, and the dependencies dpkg-shlibdeps computes
# from the programs. The last line printed is the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_BUILD_TESTS=OFF -DVEXA_BUILD_BENCH=ON \
  >/dev/null
cmake --build "$build" --target vexa vexaimp vexa-tool vexa_demo_pack

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
maintainer="Vexa developers <developers@vexa.org>"
work=$PWD/$build/deb
stage=$work/vexa
rm -rf "$work"
mkdir -p "$stage/DEBIAN"
umask 022
DESTDIR=$stage cmake --install "$build" --prefix /usr --strip >/dev/null
doc=$stage/usr/share/doc/vexa
mkdir -p "$doc"

# The copyright file: the program's terms, then every photo of the demo pack with its author and licence.
"$build/bin/vexa-tool" pack info "$stage/usr/lib/vexa/Pictures/Nature.wfp" >"$work/pack.json"
python3 - "$work/pack.json" "$(date -u +%Y)" >"$doc/copyright" <<'EOF'
import json, sys
pack = json.load(open(sys.argv[1], encoding="utf-8"))
year = sys.argv[2]
def text(value):
    return value.get("9") or next(iter(value.values()), "") if value else ""
out = ["Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
       "Upstream-Name: Vexa", "", "Files: *", f"Copyright: {year} The Vexa developers", "License: Vexa", ""]
licences = set()
photos = pack.get("photos", [])
out += ["Files: usr/lib/vexa/Pictures/Nature.wfp",
        "Copyright: " + "\n           ".join(sorted({text(p.get("author", {})) or "unknown" for p in photos}))]
kinds = sorted({text(p.get("license", {})) or "unknown" for p in photos})
out.append("License: " + " and ".join(kinds))
out.append("Comment: The demo photo pack holds the nature photos of Debian's mate-backgrounds package:")
for p in photos:
    out.append(f" {p['name']}: {text(p.get('author', {})) or 'unknown'}, {text(p.get('license', {})) or 'unknown'}")
out += ["", "License: Vexa",
        " Vexa is provided as it is, without warranty of any kind. You may install and use it on any number",
        " of your own computers. The photographs in the photo packs belong to their authors; each photo",
        " carries its own licence terms."]
for kind in kinds:
    if kind.startswith("GPL-2"):
        out += ["", f"License: {kind}",
                " This program is free software; you can redistribute it and/or modify it under the terms of",
                " the GNU General Public License as published by the Free Software Foundation; either version 2",
                " of the License, or (at your option) any later version.",
                " .",
                " On Debian systems, the complete text of the GNU General Public License version 2 can be found",
                " in \"/usr/share/common-licenses/GPL-2\"."]
print("\n".join(out))
EOF

printf 'vexa (%s) unstable; urgency=medium\n\n  * Release %s.\n\n -- %s  %s\n' "$version" "$version" \
  "$maintainer" "$(date -uR)" | gzip -9n >"$doc/changelog.gz"

# The libraries the programs need, as dpkg-shlibdeps finds them; the Qt platform plugins and a font are loaded
# at run time, so no library names them.
mkdir -p "$work/debian"
printf 'Source: vexa\n\nPackage: vexa\nArchitecture: any\n' >"$work/debian/control"
depends=$(cd "$work" && dpkg-shlibdeps -O -e vexa/usr/lib/vexa/vexa -e vexa/usr/lib/vexa/vexaimp \
  -e vexa/usr/lib/vexa/vexa-tool 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "package: dpkg-shlibdeps found no dependencies" >&2; exit 1; }
rm -rf "$work/debian"

find "$stage" -type d -exec chmod 755 {} +
size=$(du -sk --exclude=DEBIAN "$stage" | cut -f1)
cat >"$stage/DEBIAN/control" <<EOF
Package: vexa
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $size
Depends: $depends, qt6-qpa-plugins, fonts-dejavu-core | fonts-liberation2
Section: graphics
Priority: optional
Homepage: https://vexa.org/
Description: calendar wallpaper with your photos, holidays and events
 Vexa puts a calendar onto the desktop wallpaper: a photograph with the month's
 grid, the user's holidays, events and journal notes, composed for every
 monitor and kept current from the notification area. It sets the wallpaper on
 GNOME, Cinnamon, MATE, KDE Plasma, XFCE and other X11 desktops.
 .
 The package holds the program, the command-line tool vexa-tool for photo
 packs, calendars and content servers, the importer vexaimp for the previous
 generation's data, and a demo pack of nature photos.
EOF
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
chmod 644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

deb=$PWD/build/vexa_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "$deb"

#!/usr/bin/env bash
# Renders the README's picture: the default layout with the first demo photo on a 1920 × 1080 monitor, made
# by the program itself, shrunk to 640 pixels wide. Run it after a build when the wallpapers change.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$build/bin/vexa-tool" render --size 1920x1080 --layout 1_s --date 2026-12-13 --out "$tmp/wallpaper.png" >/dev/null
convert "$tmp/wallpaper.png" -resize 640x -strip -quality 88 docs/wallpaper.jpg
echo "docs/wallpaper.jpg"

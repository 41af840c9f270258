#!/usr/bin/env bash
# The date formats of the settings file reach the wallpaper: composed once, then again with another first
# day of the week and again with other month names, each picture differs from the first; with the formats
# put back, the picture is the first one again. Runs without a display.
# Usage: vexa_formats.sh VEXA
set -u
vexa=$1
fail() { echo "FAIL: $*"; exit 1; }
sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT
export HOME=$sandbox XDG_CONFIG_HOME=$sandbox/config XDG_DATA_HOME=$sandbox/data XDG_RUNTIME_DIR=$sandbox/run \
  TMPDIR=$sandbox/tmp LANG=C.UTF-8 LANGUAGE=en
mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$TMPDIR"
unset DISPLAY WAYLAND_DISPLAY
data=$XDG_DATA_HOME/Tarvel/Desktop

compose() {
  "$vexa" --once --desktop headless >"$sandbox/out" 2>&1 || fail "vexa --once: $(cat "$sandbox/out")"
  md5sum <"$data/wallpaper.bmp"
}
# Sets properties of the settings' CalendarFormat: NAME=VALUE ...
formats() {
  python3 - "$data/vexa.ini" "$@" <<'PY'
import re, sys, zlib
path = sys.argv[1]
xml = zlib.decompress(open(path, "rb").read()).decode()
start = xml.index('<o name="CalendarFormat">')
end = xml.index("</o>", start)
block = xml[start:end]
for pair in sys.argv[2:]:
    name, value = pair.split("=", 1)
    block, n = re.subn(r'(<p name="%s">)[^<]*(</p>)' % re.escape(name), r"\g<1>%s\g<2>" % value, block)
    if n != 1:
        sys.exit("no %s in CalendarFormat" % name)
open(path, "wb").write(zlib.compress((xml[:start] + block + xml[end:]).encode()))
PY
}
months="LongMonthNames1=January LongMonthNames2=February LongMonthNames3=March LongMonthNames4=April
LongMonthNames5=May LongMonthNames6=June LongMonthNames7=July LongMonthNames8=August LongMonthNames9=September
LongMonthNames10=October LongMonthNames11=November LongMonthNames12=December"
other=$(echo $months | sed 's/=[A-Za-z]*/=Zzyzx/g')

compose >/dev/null
formats FirstDay=1 $months || fail "the settings hold no date formats"
first=$(compose)
formats FirstDay=7 || fail "FirstDay"
[ "$(compose)" != "$first" ] || fail "another first day of the week did not change the wallpaper"
formats FirstDay=1 $other || fail "month names"
[ "$(compose)" != "$first" ] || fail "other month names did not change the wallpaper"
formats FirstDay=1 $months
[ "$(compose)" = "$first" ] || fail "the same formats gave another wallpaper"
echo "the settings' date formats reach the wallpaper"

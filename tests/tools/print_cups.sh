#!/usr/bin/env bash
# vexa-tool print sends a page through a real CUPS scheduler, as a user's printing does: the test starts its
# own cupsd on a socket and a port of its own, with a PDF printer (CUPS' file device behind its pdftopdf
# filter), prints one calendar page, waits for the job to complete and checks the PDF the printer wrote. A
# printer that refuses jobs and a printer that does not exist end in exit status 1 with the reason.
#   print_cups.sh VEXA-TOOL
set -u
tool=$1
fail() {
  echo "FAIL: $*"
  [ -f "$work/log/error_log" ] && grep -E '^[EW] ' "$work/log/error_log" | tail -5
  exit 1
}
for p in cupsd lpadmin lpstat cupsreject pdfinfo pdfimages; do
  command -v "$p" >/dev/null || fail "$p is not installed (scripts/setup.sh installs cups and poppler-utils)"
done
[ -x /usr/lib/cups/filter/pdftopdf ] || fail "CUPS' pdftopdf filter is not installed (cups-filters)"

work=$(mktemp -d)
chmod 755 "$work"
mkdir -p "$work"/{spool,cache,state,log,out,run}
chmod 777 "$work/out" "$work/log"
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

cat >"$work/cupsd.conf" <<EOF
Listen $work/run/cups.sock
Listen 127.0.0.1:$port
LogLevel debug
WebInterface No
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
cat >"$work/cups-files.conf" <<EOF
FileDevice Yes
ServerRoot $work
RequestRoot $work/spool
CacheDir $work/cache
StateDir $work/state
TempDir $work/spool
AccessLog $work/log/access_log
ErrorLog $work/log/error_log
PageLog $work/log/page_log
Printcap $work/printcap
ServerBin /usr/lib/cups
DataDir /usr/share/cups
EOF
# A colour PDF printer with A4 and Letter paper at 600 dpi: pdftopdf's output goes to the file device.
cat >"$work/vexa-pdf.ppd" <<'EOF'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "VEXAPDF.PPD"
*Manufacturer: "Vexa"
*Product: "(Vexa test PDF printer)"
*ModelName: "Vexa PDF"
*ShortNickName: "Vexa PDF"
*NickName: "Vexa PDF file printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize/Page Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Page Region: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*ImageableArea Letter/US Letter: "0 0 612 792"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/US Letter: "612 792"
*DefaultResolution: 600dpi
*OpenUI *Resolution/Resolution: PickOne
*OrderDependency: 20 AnySetup *Resolution
*Resolution 600dpi/600 dpi: "<</HWResolution[600 600]>>setpagedevice"
*CloseUI: *Resolution
EOF

cupsd -f -c "$work/cupsd.conf" -s "$work/cups-files.conf" >"$work/log/cupsd.out" 2>&1 &
pid=$!
export CUPS_SERVER=$work/run/cups.sock
for _ in $(seq 100); do lpstat -r 2>/dev/null | grep -q "is running" && break; sleep 0.1; done
lpstat -r 2>/dev/null | grep -q "is running" || fail "cupsd did not start: $(cat "$work/log/cupsd.out")"
lpadmin -p VexaPDF -E -v "file://$work/out/job.pdf" -P "$work/vexa-pdf.ppd" 2>/dev/null || fail "lpadmin"

# One page through the spooler.
out=$("$tool" print --template "Image top - 1 month portrait - white" --date 2026-02-01 --printer VexaPDF \
  --dpi 300 2>"$work/print.err") || fail "print exited $?: $(cat "$work/print.err")"
echo "$out" | grep -q '"printer": "VexaPDF"' || fail "print did not say where the page went: $out"
for _ in $(seq 300); do
  [ -z "$(lpstat -o VexaPDF 2>/dev/null)" ] && lpstat -W completed -o VexaPDF | grep -q VexaPDF && break
  sleep 0.1
done
lpstat -W completed -o VexaPDF | grep -q VexaPDF || fail "the job did not complete: $(lpstat -o 2>&1)"
grep -q "Job completed" "$work/log/error_log" || fail "the scheduler did not complete the job"
grep -q "Started filter /usr/lib/cups/filter/pdftopdf" "$work/log/error_log" || fail "the job bypassed the filters"
[ -s "$work/out/job.pdf" ] || fail "the printer wrote nothing"
info=$(pdfinfo "$work/out/job.pdf") || fail "the printed file is no PDF"
echo "$info" | grep -q '^Pages: *1$' || fail "not one page: $info"
echo "$info" | grep -Eq '^Page size: *595(\.[0-9]+)? x 842(\.[0-9]+)? pts' || fail "not an A4 page: $info"
images=$(pdfimages -list "$work/out/job.pdf" | tail -n +3 | wc -l)
want=$(echo "$out" | sed -n 's/.*"images": \([0-9]*\).*/\1/p')
[ "$images" = "$want" ] || fail "the PDF holds $images pictures, the print said $want"

# A printer that refuses jobs: exit status 1 and the reason.
cupsreject VexaPDF 2>/dev/null || fail "cupsreject"
"$tool" print --template "Image" --date 2026-02-01 --printer VexaPDF --dpi 100 >"$work/refused.out" 2>"$work/refused.err"
status=$?
[ "$status" = 1 ] || fail "a refusing printer gave exit status $status: $(cat "$work/refused.err")"
grep -q "VexaPDF" "$work/refused.err" || fail "the refusal does not name the printer: $(cat "$work/refused.err")"

# A printer that does not exist: exit status 1, and the printers there are.
"$tool" print --template "Image" --printer NoSuchPrinter --dpi 100 >/dev/null 2>"$work/missing.err"
status=$?
[ "$status" = 1 ] || fail "a missing printer gave exit status $status"
grep -q "the printers are VexaPDF" "$work/missing.err" || fail "no list of printers: $(cat "$work/missing.err")"
echo "PASS: a page through cupsd on $port; $images pictures in the printed PDF"

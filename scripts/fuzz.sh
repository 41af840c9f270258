#!/usr/bin/env bash
# Builds the fuzz targets with clang under AddressSanitizer and UndefinedBehaviorSanitizer and runs each for
# SECONDS (default 20), as many at a time as there are cores, from seed corpora the seed program writes. Findings land in build/fuzz/findings/.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_LOWER_ONLY=ON \
  -DVEXA_BUILD_TESTS=OFF -DVEXA_SANITIZE=ON -DVEXA_FUZZ=ON >/dev/null
cmake --build build/fuzz
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(container foto_pack language settings calendar_item object_xml object_text design_page layout_render tag_text bmp png jpeg ico rtf old_formats ics cgi_answer cgi_text toc_tag wfp_tag toc_file registry_text rtf_html command_request adv_file adv_answer url)
mkdir -p build/fuzz/corpus build/fuzz/findings
./build/fuzz/tests/fuzz/fuzz_seeds build/fuzz/seeds
# The shipped designs of each family seed the stored-page reader too.
for design in 1_s 182_q_j 334_s 104_s 501_q_j; do cp "resources/layouts/$design.txt" build/fuzz/seeds/design_page/; done
cp "resources/print/Image top - 12 months - portrait - white.txt" resources/slide/SlideLayout.txt build/fuzz/seeds/design_page/
# The layout renderer starts from the same designs.
mkdir -p build/fuzz/seeds/layout_render
cp build/fuzz/seeds/design_page/* build/fuzz/seeds/layout_render/
# Pictures other programs wrote (CMYK, YCCK, Exif orientations in both byte orders) seed the JPEG decoder.
cp tests/data/media/*.jpg build/fuzz/seeds/jpeg/
# Pages of HTML seed the writer's input path.
mkdir -p build/fuzz/seeds/rtf_html
cp tests/fuzz/html/*.html build/fuzz/seeds/rtf_html/
# Requests as vexa --command sends them seed the reader of the running copy.
mkdir -p build/fuzz/seeds/command_request
printf 'command=next\nmonitor=1' > build/fuzz/seeds/command_request/next
printf 'command=calendar_day\npage=4\nargs=20261224' > build/fuzz/seeds/command_request/day
printf 'refresh' > build/fuzz/seeds/command_request/plain
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# One target per core at a time; the reports follow in the order of the list.
fuzz_one() {
  local t=$1 rc=0
  mkdir -p "build/fuzz/corpus/$t" "build/fuzz/seeds/$t"
  ./build/fuzz/tests/fuzz/fuzz_$t -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 \
    -artifact_prefix="build/fuzz/findings/$t-" -print_final_stats=1 \
    "build/fuzz/corpus/$t" "build/fuzz/seeds/$t" > "build/fuzz/$t.log" 2>&1 || rc=$?
  echo $rc > "build/fuzz/$t.rc"
}
slots=$(nproc)
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do wait -n || true; done
  rm -f "build/fuzz/$t.rc"
  fuzz_one "$t" &
done
wait
passed=0 failed=0
for t in "${targets[@]}"; do
  echo "== fuzz $t for ${seconds}s =="
  if [ "$(cat "build/fuzz/$t.rc" 2>/dev/null)" != 0 ]; then
    echo "fuzz $t found a problem:"; tail -40 "build/fuzz/$t.log"; failed=$((failed + 1))
  else
    grep -E "stat::number_of_executed_units|cov:" "build/fuzz/$t.log" | tail -2; passed=$((passed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

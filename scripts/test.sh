#!/usr/bin/env bash
# Installs what is missing, builds Vexa and runs every test: the native build under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the Qt-free layers cross-built for 32-bit Windows and run under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

echo "== source format =="
# Every C++ file as the committed .clang-format writes it.
if ! git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror 2>/tmp/vexa-format.$$; then
  head -40 /tmp/vexa-format.$$; rm -f /tmp/vexa-format.$$
  echo "format: files differ from .clang-format; run: git ls-files '*.cpp' '*.h' | xargs clang-format -i"
  exit 1
fi
rm -f /tmp/vexa-format.$$

echo "== native build with sanitizers =="
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEXA_SANITIZE=ON -DVEXA_BUILD_BENCH=ON >/dev/null
cmake --build build/asan
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build/asan --output-on-failure -j "$jobs"

echo "== 32-bit Windows cross build under Wine =="
bash scripts/setup-mingw.sh
cmake -S . -B build/win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake -DVEXA_LOWER_ONLY=ON \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/win32
export WINEDEBUG=-all WINEPREFIX="$PWD/build/win32/wineprefix" WINEDLLOVERRIDES="mscoree,mshtml="
wineserver -p 60 >/dev/null 2>&1 || true  # keep one server for all test programs
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
# The prefix is made first, alone and with a time limit: the parallel programs would race to make it, and a
# prefix update that hangs must not hold up the run until CI's own limit.
timeout 600 wine wineboot -u >/dev/null 2>&1 || echo "wine: making the prefix did not finish; the tests go on"
ctest --test-dir build/win32 --output-on-failure -j "$jobs" --timeout 600

echo "== fuzz targets, briefly, under sanitizers =="
wineserver -k >/dev/null 2>&1 || true
bash scripts/fuzz.sh "${VEXA_FUZZ_SECONDS:-20}"

echo "== Debian package =="
# Built from the release tree, installed with apt-get, run by an ordinary user and removed again.
bash scripts/test-package.sh

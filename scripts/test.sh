#!/usr/bin/env bash
# Every test: a build with warnings as errors, then the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, then a short run of each
# fuzz target (Clang's libFuzzer, also under the sanitizers).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh" test
jobs=$(nproc)

echo "== build (warnings as errors)"
bash "$here/scripts/build.sh" build-test -DGAU_WERROR=ON
echo "== tests"
ctest --test-dir "$here/build-test" --output-on-failure -j"$jobs"

echo "== build with AddressSanitizer and UndefinedBehaviorSanitizer"
bash "$here/scripts/build.sh" build-asan -DGAU_SANITIZE=ON -DGAU_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug
echo "== tests under the sanitizers"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$here/cmake/lsan.supp \
  ctest --test-dir "$here/build-asan" --output-on-failure -j"$jobs"

echo "== fuzz targets, a few seconds each"
bash "$here/scripts/fuzz.sh" 5

#!/usr/bin/env bash
# Every test: a build with warnings as errors, the comparison with the
# Windows build under Wine (skipped when Wine cannot start), then the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, then a short run of each
# fuzz target (Clang's libFuzzer, also under the sanitizers).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh" test
# The cross compiler and Wine: without them the Windows checks say SKIPPED.
bash "$here/scripts/setup.sh" windows ||
  echo "The Windows packages could not be installed: the Windows checks below will say SKIPPED"
jobs=$(nproc)

# The Windows comparison needs a 32-bit Wine. Where this machine's kernel
# cannot run 32-bit programs, a small virtual machine whose kernel can is made
# (scripts/wine_vm.sh) in the background while the Linux build runs.
wine_vm_pid=
if ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
  mkdir -p "$here/build-wine-vm"
  bash "$here/scripts/wine_vm.sh" build >"$here/build-wine-vm/build.log" 2>&1 &
  wine_vm_pid=$!
fi

echo "== build (warnings as errors)"
bash "$here/scripts/build.sh" build-test -DGAU_WERROR=ON
echo "== tests"
ctest --test-dir "$here/build-test" --output-on-failure -j"$jobs" -E '^windows_compare$'

# The Windows host and modules (build-windows) under Wine against this build;
# skipped, saying why, where Wine cannot start or the Windows build is missing.
echo "== Windows comparison"
compare=0
wine=wine
if [ -n "$wine_vm_pid" ]; then
  if wait "$wine_vm_pid"; then
    grep -E '^wine_vm: ' "$here/build-wine-vm/build.log" | tail -n 3
    # Wine cannot map programs from the machine's shared folders: they run from a local copy.
    wine="bash $here/scripts/wine_vm.sh run $here bash $here/scripts/wine_local_copy.sh"
  else
    tail -n 15 "$here/build-wine-vm/build.log"
    wine="the-wine-virtual-machine-could-not-be-made"
  fi
fi
# The ctest windows_modules_exports_and_imports cross-built the modules and the
# console host into build-test/windows.
WINE=$wine bash "$here/scripts/windows_compare.sh" --linux-build "$here/build-test" \
  --windows-build "$here/build-test/windows" || compare=$?
case $compare in
  0) echo "Windows comparison: every dump agrees" ;;
  77) echo "Windows comparison SKIPPED (the reason is above)" ;;
  *) echo "Windows comparison FAILED" >&2; exit 1 ;;
esac

echo "== build with AddressSanitizer and UndefinedBehaviorSanitizer"
bash "$here/scripts/build.sh" build-asan -DGAU_SANITIZE=ON -DGAU_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug
echo "== tests under the sanitizers"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$here/cmake/lsan.supp \
  ctest --test-dir "$here/build-asan" --output-on-failure -j"$jobs" -E '^windows_compare$'

echo "== fuzz targets, a few seconds each"
bash "$here/scripts/fuzz.sh" 5

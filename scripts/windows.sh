#!/usr/bin/env bash
# The five modules as 32-bit Windows .gau files, from a clean clone:
#   scripts/windows.sh
# installs the cross compiler (setup.sh windows), draws the art in the Linux
# build folder `build` (only the art, when that folder is new), cross-builds
# the modules into build-windows, checks their exports and imports, and
# writes the users' zip out/windows/turboprop-gauges.zip.
# LINUX_BUILD=<folder> takes the art from another Linux build folder.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
linux_build="$here/${LINUX_BUILD:-build}"
windows_build="$here/build-windows"
jobs=${JOBS:-$(nproc)}

bash "$here/scripts/setup.sh" windows

echo "== art (Linux build in ${linux_build#"$here"/})"
mkdir -p "$linux_build"
if [ ! -f "$linux_build/build.ninja" ]; then
  cmake -S "$here" -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$linux_build/windows-art.log" 2>&1 ||
    { tail -40 "$linux_build/windows-art.log"; exit 1; }
fi
cmake --build "$linux_build" --target pelmar_bitmaps power_bitmaps engine_bitmaps autopilot_bitmaps ehsi_bitmaps \
  bmp_from_png -- -j"$jobs" >"$linux_build/windows-art.log" 2>&1 || { tail -40 "$linux_build/windows-art.log"; exit 1; }

echo "== modules (cross build in build-windows)"
start=$(date +%s)
JOBS=$jobs bash "$here/scripts/windows_modules.sh" "$linux_build" "$windows_build"
echo "cross build and checks: $(($(date +%s) - start)) s"

echo "== zip"
cmake --build "$windows_build" --target windows_zip
mkdir -p "$here/out/windows"
cp "$windows_build/turboprop-gauges.zip" "$here/out/windows/turboprop-gauges.zip"
echo "out/windows/turboprop-gauges.zip"

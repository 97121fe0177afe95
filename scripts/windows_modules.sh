#!/usr/bin/env bash
# The five modules as 32-bit Windows DLLs, built with mingw-w64 from the art of
# a Linux build, then checked: each exports exactly Linkage and ImportTable and
# imports from the system's own DLLs only.
#   scripts/windows_modules.sh <Linux build folder> <Windows build folder>
# Exits with 77 (skipped) when the cross compiler is not installed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
linux_build=$(cd "$1" && pwd)
windows_build=$2

if ! command -v i686-w64-mingw32-g++-posix >/dev/null || ! command -v i686-w64-mingw32-objdump >/dev/null; then
  echo "skipped: no mingw-w64 i686 cross compiler (scripts/setup.sh windows installs it)"
  exit 77
fi
if [ ! -x "$linux_build/art/bmp_from_png" ]; then
  echo "no $linux_build/art/bmp_from_png: build the Linux tree first" >&2
  exit 1
fi

modules=(pelmar_instr power_module engine_module autopilot_module ehsi_module)
# The console host too: the Windows comparison runs it under Wine.
cmake -S "$here" -B "$windows_build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DGAU_WERROR=ON -DGAU_ART_DIR="$linux_build" -DGAU_WINDOWS_HOST=ON >/dev/null
# Each link is followed by the module's check (cmake/check_windows_module.cmake).
cmake --build "$windows_build" --target "${modules[@]}" panelhost -- -j"${JOBS:-$(nproc)}"

# And once more, all five, for the record.
objdump=i686-w64-mingw32-objdump
for name in Pelmar_Instr Orlen.TavishB Orlen.Tavish Orlen.Tavish.ap EHSI; do
  cmake -DMODULE="$windows_build/modules/$name.gau" -DOBJDUMP="$objdump" -P "$here/cmake/check_windows_module.cmake"
done

# The check itself fails on a module with an export too many and the C++
# runtime as DLLs, naming them.
probe="$windows_build/check-probe"
mkdir -p "$probe"
cat >"$probe/probe.cpp" <<'CPP'
#include <thread>
extern "C" __declspec(dllexport) int Linkage;
extern "C" __declspec(dllexport) int ImportTable;
int Linkage = 1;
int ImportTable = 2;
extern "C" __declspec(dllexport) void Extra() { std::thread([] {}).join(); }
CPP
i686-w64-mingw32-g++-posix -shared -o "$probe/probe.gau" "$probe/probe.cpp"
if found=$(cmake -DMODULE="$probe/probe.gau" -DOBJDUMP="$objdump" -P "$here/cmake/check_windows_module.cmake" 2>&1); then
  echo "the check passed a module that exports Extra and imports the C++ runtime" >&2
  exit 1
fi
found=$(tr -s ' \n' '  ' <<<"$found")  # CMake wraps its messages
if ! grep -q "exports Extra" <<<"$found" || ! grep -q "imports libstdc++-6.dll" <<<"$found"; then
  echo "the check failed without naming what is wrong: $found" >&2
  exit 1
fi
echo "the check refuses a module with another export or a runtime DLL"

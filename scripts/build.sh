#!/usr/bin/env bash
# Configures and builds into the given folder: scripts/build.sh <folder> [cmake options...]
# Prints the build's output only when it fails.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
folder=$1
shift
mkdir -p "$here/$folder"
log="$here/$folder/build.log"
# Configures only a new folder or one configured with other options; ninja
# re-runs CMake by itself when a CMakeLists.txt changes.
options="-DCMAKE_BUILD_TYPE=RelWithDebInfo $*"
stamp="$here/$folder/.configured-with"
configure() {
  [ -f "$here/$folder/build.ninja" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$options" ] && return 0
  cmake -S "$here" -B "$here/$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" &&
    printf '%s' "$options" >"$stamp"
}
if ! { configure "$@" && cmake --build "$here/$folder" -- -j"$(nproc)"; } >"$log" 2>&1; then
  grep -E "error|Error|FAILED" "$log" | head -60 || true
  tail -40 "$log"
  echo "build of $folder failed (full log: $log)" >&2
  exit 1
fi

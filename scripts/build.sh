#!/usr/bin/env bash
# Configures and builds into the given folder: scripts/build.sh <folder> [cmake options...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
folder=$1
shift
cmake -S "$here" -B "$here/$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$here/$folder" -- -j"$(nproc)" >/dev/null

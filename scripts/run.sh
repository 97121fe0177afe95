#!/usr/bin/env bash
# The main job: set up, build, and fly the air data instruments through the
# gauge bench, printing each dump as JSON.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh" build
"$here/build/panelhost/panelhost" run "$here/scenarios/air_data.bench" "$@"

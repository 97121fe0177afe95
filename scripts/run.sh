#!/usr/bin/env bash
# The main job: set up and build, fly the air data instruments through the
# gauge bench (each dump printed as one JSON line), then render the default
# panel in a climbing cruise, by day and by night, and say where the pictures are.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh" build
panelhost="$here/build/panelhost/panelhost"

"$panelhost" run "$here/scenarios/air_data.bench"

settings=()
while IFS= read -r line; do
  case "$line" in ''|'#'*) continue ;; esac
  settings+=(--set "$line")
done < "$here/scenarios/cruise.set"

mkdir -p "$here/out"
"$panelhost" render-panel "$here/panels/default" "$here/out/panel.png" --frames 3 "${settings[@]}"
"$panelhost" render-panel "$here/panels/default" "$here/out/panel-night.png" --night --frames 3 "${settings[@]}"
echo "The default panel: $here/out/panel.png (day), $here/out/panel-night.png (night)"

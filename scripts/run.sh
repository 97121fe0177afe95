#!/usr/bin/env bash
# The main job: set up and build, then fly a scenario (by default the shipped
# ILS approach) through the default panel and write a video of the panel with
# its cockpit sound, a day and a night still, and a summary.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  cat <<'HELP'
Usage: bash scripts/run.sh [options]

Flies a scenario through a panel and writes, into the output folder:
  cockpit.mp4      the panel as it flies, with the clicks and spoken callouts (H.264/AAC)
  cockpit.wav      the cockpit sound alone
  panel-day.png    a still of the panel at the end, by day
  panel-night.png  the same at night, instrument lights on
  dumps.jsonl      what the scenario's bench lines dumped, if any
and prints a summary: time flown, frames, events sent per gauge, callouts
heard with their times, warnings.

Options:
  --scenario FILE   the scenario (default: scenarios/ils_approach.scn)
  --panel DIR       panel folder or panel.cfg (default: panels/default)
  --out DIR         output folder (default: out)
  --scale N         pixels per panel unit, 0.1 to 4 (default 1)
  --fps N           video frames per second, 1 to 60 (default 18)
  --night           fly the video at night
  --no-video        stills, sound and summary only
  -h, --help        this text
HELP
}

args=()
out="$here/out"
scenario="$here/scenarios/ils_approach.scn"
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --scenario) scenario=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --panel|--scale|--fps) args+=("$1" "$2"); shift 2 ;;
    --night|--no-video) args+=("$1"); shift ;;
    *) echo "run.sh: unknown option '$1' (see --help)" >&2; exit 2 ;;
  esac
done

bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh" build
"$here/build/panelhost/panelhost" fly "$scenario" --out "$out" "${args[@]}"

#!/usr/bin/env bash
# Runs a Windows program under Wine from copies in a local temporary folder:
#   wine_local_copy.sh <program.exe> [--modules <folder>] [arguments...]
# the program and the folder given with --modules are copied, the other
# arguments pass unchanged; the exit code is the program's. For a Wine that
# cannot map images from where they lie (a shared folder of a virtual
# machine, whose later pages read back as zeros). Anything else ("cmd /c
# exit 0") goes to wine as it stands.
set -uo pipefail
program=${1:-}
if [ -z "$program" ] || [ ! -f "$program" ]; then
  exec wine "$@"
fi
shift
local_copy=$(mktemp -d)
trap 'rm -rf "$local_copy"' EXIT
cp "$program" "$local_copy/" || exit 1
arguments=()
while [ $# -gt 0 ]; do
  if [ "$1" = --modules ] && [ $# -gt 1 ] && [ -d "$2" ]; then
    cp -r "$2" "$local_copy/modules" || exit 1
    arguments+=(--modules "$local_copy/modules")
    shift 2
  else
    arguments+=("$1")
    shift
  fi
done
wine "$local_copy/$(basename "$program")" "${arguments[@]}"

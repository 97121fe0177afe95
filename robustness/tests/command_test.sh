#!/usr/bin/env bash
# The command refuses bad input with a non-zero exit and a message naming
# what is wrong: special files, folders, cut modules, unwritable outputs.
# Usage: command_test.sh <panelhost> <module folder>
set -uo pipefail
panelhost=$1
modules=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

mkdir -p "$work/m"
head -c 200000 "$modules/Pelmar_Instr.gau" > "$work/m/Pelmar_Instr.gau"
mkfifo "$work/m/Pipe.gau"
printf 'place a Pelmar_Instr!Airspeed\nframe 40\n' > "$work/ok.bench"

# expect <exit code> <text the error output must hold> -- <command...>
expect() {
  local code=$1 text=$2
  shift 3
  local err status
  err=$(timeout 20 "$@" 2>&1 >/dev/null </dev/null)
  status=$?
  if [ "$status" -ne "$code" ] || [[ $err != *"$text"* ]]; then
    echo "FAILED: $*" >&2
    echo "  expected exit $code and '$text'; got exit $status and: ${err:0:400}" >&2
    failures=$((failures + 1))
  fi
}

expect 1 "panelhost: /dev/zero: is not a regular file" -- "$panelhost" run /dev/zero
expect 1 "panelhost: $work: is a directory, not a script" -- "$panelhost" run "$work"
expect 1 "panelhost: <stdin>:1: line longer than 65536 characters" -- bash -c "head -c 300000 /dev/zero | '$panelhost' run -"
expect 1 "is cut short: a loaded segment ends at byte" -- "$panelhost" --modules "$work/m" gauges Pelmar_Instr
printf 'load %s\n' "$work/m/Pelmar_Instr.gau" > "$work/load.bench"
expect 1 "panelhost: $work/load.bench:1: module 'Pelmar_Instr': $work/m/Pelmar_Instr.gau is cut short" -- \
  "$panelhost" run "$work/load.bench"
expect 1 "module 'Pipe': $work/m/Pipe.gau is not a regular file" -- "$panelhost" --modules "$work/m" gauges Pipe
expect 1 "cannot write the sound tape /dev/full: No space left on device" -- \
  "$panelhost" --sound tape --tape /dev/full run "$work/ok.bench"
expect 1 "cannot write the sound tape $work/no/tape.wav: No such file or directory" -- \
  "$panelhost" --sound tape --tape "$work/no/tape.wav" run "$work/ok.bench"
expect 1 "--set token '99999999' out of range 1..4095" -- \
  "$panelhost" render-gauge 'Pelmar_Instr!Airspeed' "$work/a.png" --set 99999999=5
expect 1 "cannot write $work/no/a.png: no folder $work/no" -- "$panelhost" render-gauge 'Pelmar_Instr!Airspeed' "$work/no/a.png"
expect 0 "" -- "$panelhost" --sound tape --tape "$work/tape.wav" run "$work/ok.bench"

if [ "$failures" -ne 0 ]; then
  echo "$failures command cases failed" >&2
  exit 1
fi
echo "every bad command input refused with its message"

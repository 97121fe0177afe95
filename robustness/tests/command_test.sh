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
# The error output never holds a raw control byte (a terminal would act on it).
expect() {
  local code=$1 text=$2
  shift 3
  local err status
  err=$(timeout 20 "$@" 2>&1 >/dev/null </dev/null)
  status=$?
  if [ "$status" -ne "$code" ] || [[ $err != *"$text"* ]] ||
     tr -d '\n\t' <<<"$err" | LC_ALL=C grep -q '[[:cntrl:]]'; then
    echo "FAILED: ${*:0:200}" >&2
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

# Files named by options are read only when regular and bounded, like scripts.
expect 1 "panelhost: /dev/zero: is not a regular file" -- "$panelhost" --traffic /dev/zero run "$work/ok.bench"
expect 1 "panelhost: /dev/zero: is not a regular file" -- "$panelhost" feed-protocol out --feed-map /dev/zero
if "$panelhost" window --help >/dev/null 2>&1; then  # the window's settings file, read before any window opens
  ln -s /dev/zero "$work/zero.set"
  expect 1 "panelhost: $work/zero.set: is not a regular file" -- "$panelhost" window --scenario "$work/zero.set"
  printf '5=1\nflaps down\n' > "$work/bad.set"
  expect 1 "panelhost: $work/bad.set:2: expected 'set <token> <value>' or 'TOKEN=VALUE', got 'flaps down'" -- \
    "$panelhost" window --scenario "$work/bad.set"
fi
printf 'traffic add 1 47 8 9000\njunk\n' > "$work/bad.traffic"
expect 1 "panelhost: $work/bad.traffic:2: expected a 'traffic ...' command, got 'junk'" -- \
  "$panelhost" --traffic "$work/bad.traffic" run "$work/ok.bench"

# Options and arguments in errors: a long one cut to 120 characters with its
# length, control bytes escaped, whether the option parser or the command speaks.
long=$(printf '%*s' 3000 '' | tr ' ' x)
x120=${long:0:120}
expect 105 "panelhost: --sound: '$x120'... (3000 bytes) not in {null,live,tape,recording}" -- \
  "$panelhost" --sound "$long" run "$work/ok.bench"
expect 105 'panelhost: --sound: \x01\x1B[2J\xFF not in {null,live,tape,recording}' -- \
  "$panelhost" --sound $'\x01\x1b[2J\xff' run "$work/ok.bench"
expect 109 "panelhost: The following argument was not expected: '--bogus=${x120:8}'... (3008 bytes)" -- \
  "$panelhost" run "$work/ok.bench" "--bogus=$long"
expect 105 "panelhost: --modules: Directory does not exist: '$x120'... (3000 bytes)" -- \
  "$panelhost" --modules "$long" run "$work/ok.bench"
expect 105 'panelhost: --frames: Value \x1B[31mred not in range' -- \
  "$panelhost" render-gauge 'Pelmar_Instr!Airspeed' "$work/a.png" --frames $'\x1b[31mred'
expect 1 "panelhost: '$x120'... (3000 bytes): no such script" -- "$panelhost" run "$long"
expect 1 "panelhost: module 'X\x01Y': no file" -- "$panelhost" gauges $'X\x01Y'
expect 1 "panelhost: module 'Pelmar_Instr' has no gauge 'A\x1B[2J'" -- \
  "$panelhost" render-gauge $'Pelmar_Instr!A\x1b[2J' "$work/a.png"

if [ "$failures" -ne 0 ]; then
  echo "$failures command cases failed" >&2
  exit 1
fi
echo "every bad command input refused with its message"

#!/usr/bin/env bash
# Runs the shipped bench scripts on the Linux host against the Linux modules
# and on the Windows host (panelhost.exe, under Wine) against the Windows
# modules, and compares their dumps field by field.
#
#   scripts/windows_compare.sh [--linux-build DIR] [--windows-build DIR] [--keep DIR]
#
#   --linux-build    the Linux build folder (default: build): panelhost/panelhost, modules/
#   --windows-build  the Windows build folder (default: build-windows): panelhost/panelhost.exe, modules/
#   --keep           keep the dumps and logs in this folder (default: a temporary one, removed)
#   --windows-dumps  compare these dumps instead of running Wine: made elsewhere (a Windows machine, a
#                    virtual machine) by the Windows command this script prints with --print-command
#   --print-command  print that command and the scripts' list, and stop
#
# How Wine is started is one variable: WINE (default "wine"; words are split,
# so WINE="qemu-i386-static /usr/lib/wine/wine" works). WINEPREFIX defaults to
# a 32-bit prefix in the Windows build folder.
#
# Exit status: 0 every dump agrees; 1 a dump differs or a run failed
# differently; 77 skipped (Wine cannot start, or a build is missing), with the
# reason on standard output.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
linux_build=$here/build
windows_build=$here/build-windows
keep=
windows_dumps=
print_command=
while [ $# -gt 0 ]; do
  case $1 in
    --linux-build) linux_build=$(cd "$2" && pwd) || exit 1; shift 2 ;;
    --windows-build) windows_build=$(realpath -m "$2"); shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    --windows-dumps) windows_dumps=$(realpath "$2") || exit 1; shift 2 ;;
    --print-command) print_command=1; shift ;;
    *) echo "usage: $0 [--linux-build DIR] [--windows-build DIR] [--keep DIR] [--windows-dumps FILE] [--print-command]" >&2
       exit 1 ;;
  esac
done
skip=77
skipped() { echo "SKIPPED: Windows comparison: $*"; exit $skip; }

# What legitimately differs between the two runs, left out of the comparison:
excluded=(
  # Sounds: Linux records what the modules start through the host's sound
  # stand-in; on Windows the modules call DirectSound themselves, which under
  # Wine without an audio device (and without a simulator window) fails, so
  # they take their silent path and the host sees no sound at all. The key
  # events' and window requests' sequence numbers are renumbered as if no
  # sound had taken one (--seq-without-sounds), so their order still counts.
  sounds
  sounds_dropped
  # The traffic display's pixels by colour: Cairo draws on Linux, GDI+ on
  # Windows, with their own anti-aliasing and font rasterising. Its size,
  # whether it drew and how many drawing calls it made are compared.
  'gauges[*].elements[*].drawing.pixels'
)
# Not compared: standard error (it names files by their paths); a script's
# error is compared as the dump stream reports it ({"script", "error"}).

linux_host=$linux_build/panelhost/panelhost
windows_host=$windows_build/panelhost/panelhost.exe
modules=(Pelmar_Instr Orlen.TavishB Orlen.Tavish Orlen.Tavish.ap EHSI)
[ -x "$linux_host" ] || skipped "no Linux host at $linux_host (build it first)"
for module in "${modules[@]}"; do
  [ -f "$linux_build/modules/$module.gau" ] || skipped "no Linux module $linux_build/modules/$module.gau"
done

read -r -a wine <<<"${WINE:-wine}"
if [ -z "$windows_dumps" ] && [ -z "$print_command" ]; then
  command -v "${wine[0]}" >/dev/null 2>&1 || skipped "Wine is not installed (WINE='${WINE:-wine}' not found)"
  [ -f "$windows_host" ] || skipped "no Windows host at $windows_host (configure the Windows build with -DGAU_WINDOWS_HOST=ON, then: cmake --build $windows_build --target panelhost)"
  for module in "${modules[@]}"; do
    [ -f "$windows_build/modules/$module.gau" ] || skipped "no Windows module $windows_build/modules/$module.gau (scripts/windows.sh builds them)"
  done
fi

export WINEPREFIX=${WINEPREFIX:-$windows_build/wineprefix}
export WINEARCH=${WINEARCH:-win32}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}  # no Mono or Gecko set-up dialogs
# Where wine32 runs under qemu-user (a kernel without 32-bit emulation), Wine
# needs the top of the 32-bit address space reserved; harmless elsewhere.
export QEMU_RESERVED_VA=${QEMU_RESERVED_VA:-0xfffe0000}
unset DISPLAY  # headless

work=${keep:-$(mktemp -d)}
mkdir -p "$work"
cleanup() {
  [ -n "${wineserver_started:-}" ] && "${WINESERVER:-wineserver}" -k >/dev/null 2>&1
  [ -n "$keep" ] || rm -rf "$work"
}
trap cleanup EXIT

start_wine() {
  # Wine must start at all: a trivial program, its exit code the verdict
  # (the first start also makes the prefix, which takes a while).
  local started=$SECONDS
  timeout 1800 "${wine[@]}" cmd /c exit 0 >"$work/probe.log" 2>&1
  local probe=$?
  if [ $probe -ne 0 ]; then
    skipped "Wine cannot start a program here (WINE='${WINE:-wine}': '${wine[*]} cmd /c exit 0' gave exit code $probe: $(head -c 300 "$work/probe.log" | tr '\n' ' '))"
  fi
  echo "Wine starts: $((SECONDS - started)) s for the first program (prefix $WINEPREFIX)"
  # One Wine server for the whole comparison, not one per program.
  if command -v "${WINESERVER:-wineserver}" >/dev/null 2>&1 && "${WINESERVER:-wineserver}" -p >/dev/null 2>&1; then
    wineserver_started=1
  fi
}

# The scripts: the shipped scenarios, the fuzzer's seed scripts, and one
# made here that places every gauge of every module and dumps it. Paths are
# given relative to the source folder where they lie in it, so that both runs
# name them alike. What the Windows run reads and writes lies in the Windows
# build folder (a Wine in a virtual machine copies a folder in and out).
cd "$here" || exit 1
relative() { realpath -m --relative-base="$here" "$1"; }
exchange=$windows_build/compare
mkdir -p "$exchange"
scripts=(scenarios/*.bench robustness/fuzz/corpus/fuzz_script/*.bench)
census=$(relative "$exchange/every_gauge.bench")
{
  echo "# Every gauge of every module, placed, two frames, dumped, removed."
  for module in "${modules[@]}"; do
    "$linux_host" --modules "$linux_build/modules" gauges "$module" >"$work/gauges_$module.txt" || exit 1
    n=0
    while IFS= read -r gauge; do
      n=$((n + 1))
      echo "place g$n \"$module!$gauge\""
      echo "frame 2"
      echo "dump g$n"
      echo "remove g$n"
    done <"$work/gauges_$module.txt"
  done
} >"$census"
scripts+=("$census")
windows_out=$(relative "$exchange/windows.jsonl")
windows_command=("$windows_host" --modules "$windows_build/modules" run --separately --out "$windows_out" "${scripts[@]}")
if [ -n "$print_command" ]; then
  echo "In $here, with the Windows host and modules (and $census) in place:"
  echo "  wine ${windows_command[*]}"
  exit 0
fi
[ -n "$windows_dumps" ] || start_wine
echo "Comparing ${#scripts[@]} scripts: ${scripts[*]}"

# One process a side, each script with a fresh host (--separately): a Wine
# start is slow under qemu-user.
started=$SECONDS
"$linux_host" --modules "$linux_build/modules" run --separately --out "$work/linux.jsonl" "${scripts[@]}" \
  >"$work/linux.log" 2>&1
linux_status=$?
linux_seconds=$((SECONDS - started))
started=$SECONDS
if [ -n "$windows_dumps" ]; then
  cp "$windows_dumps" "$work/windows.jsonl"
  # Made elsewhere: the exit code is what the dumps say.
  windows_status=0
  grep -q '"script":"[^"]*","error"' "$work/windows.jsonl" && windows_status=1
  : >"$work/windows.log"
else
  rm -f "$exchange/windows.jsonl"
  timeout 3000 "${wine[@]}" "${windows_command[@]}" >"$work/windows.log" 2>&1
  windows_status=$?
  cp "$exchange/windows.jsonl" "$work/windows.jsonl" 2>/dev/null || : >"$work/windows.jsonl"
fi
echo "Runs: linux ${linux_seconds} s (exit $linux_status), windows $((SECONDS - started)) s (exit $windows_status)"

status=0
if [ $linux_status -ne $windows_status ]; then
  echo "DIFFERENT exit codes: $linux_status (linux) vs $windows_status (windows)"
  sed 's/^/  linux: /' "$work/linux.log" | head -5
  sed 's/^/  windows: /' "$work/windows.log" | head -5
  status=1
fi
exclude_options=()
for path in "${excluded[@]}"; do exclude_options+=(--exclude "$path"); done
if "$linux_host" compare-dumps "$work/linux.jsonl" "$work/windows.jsonl" "${exclude_options[@]}" \
     --seq-without-sounds --first-name linux --second-name windows >"$work/differences"; then
  echo "same: $(grep -c '"frame"' "$work/linux.jsonl") dumps of ${#scripts[@]} scripts agree"
else
  echo "DIFFERENT dumps:"
  sed 's/^/  /' "$work/differences"
  status=1
fi
stopped=$(grep -o '"script":"[^"]*","error"' "$work/linux.jsonl" | cut -d'"' -f4 | tr '\n' ' ')
[ -n "$stopped" ] && echo "stop with an error on Linux, their messages compared too: $stopped"
[ -n "$keep" ] && echo "dumps and logs in $work"
exit $status

#!/usr/bin/env bash
# Builds the libFuzzer targets with Clang (folder build-fuzz, everything under
# ASan and UBSan; with --ubsan-only, build-fuzz-ubsan under UBSan alone) and
# runs each from the committed seed corpora
# (robustness/fuzz/corpus/<target>) and its working corpus
# (build-fuzz/corpus/<target>, shared by both builds); findings go to
# findings/<target> in the build's folder.
#
#   bash scripts/fuzz.sh [seconds]              short: each target for the given
#                                               seconds (default 60), one process
#   bash scripts/fuzz.sh --runs N [--cores C] [--max-seconds S] [target...]
#                                               long: each target until N
#                                               executions (or S seconds), on C
#                                               cores (default 3)
#   --ubsan-only                                UBSan without ASan (folder
#                                               build-fuzz-ubsan): a few
#                                               times as many inputs a
#                                               second, memory faults that
#                                               do not crash go unseen
#
# Both print per target the executions done, the time, the executions per
# second and the findings, then a table of all targets, and fail on a finding.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

seconds=60
runs=0
cores=3
max_seconds=0
build="$here/build-fuzz"
sanitizers=address,undefined,float-cast-overflow
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    --max-seconds) max_seconds=$2; shift 2 ;;
    --ubsan-only) build="$here/build-fuzz-ubsan"; sanitizers=undefined,float-cast-overflow; shift ;;
    --*) echo "usage: fuzz.sh [seconds] | --runs N [--cores C] [--max-seconds S] [--ubsan-only] [target...]" >&2
         exit 2 ;;
    *) if [[ "$1" =~ ^[0-9]+$ ]]; then seconds=$1; else targets+=("$1"); fi; shift ;;
  esac
done
all_targets=(fuzz_parameters fuzz_script fuzz_scenario fuzz_panel_config fuzz_traffic fuzz_wave fuzz_addon_record)
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")

# The largest input each target is given: parameter texts are short lines,
# the add-on record is 64 bytes (and two bytes of tokens); files are kept
# small enough that an input runs in milliseconds.
max_len() {
  case "$1" in
    fuzz_parameters) echo 1024 ;;
    fuzz_addon_record) echo 66 ;;
    *) echo 4096 ;;
  esac
}

mkdir -p "$build"
log="$build/build.log"
if ! { CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         -DGAU_FUZZ=ON -DGAU_BENCHMARKS=OFF -DGAU_FUZZ_SANITIZERS="$sanitizers" &&
       cmake --build "$build" --target fuzzers -- -j"$cores"; } >"$log" 2>&1; then
  grep -E "error|FAILED" "$log" | head -40 || true
  echo "build of the fuzzers failed (full log: $log)" >&2
  exit 1
fi

# Fontconfig's process-long allocations are not leaks of ours.
export LSAN_OPTIONS="suppressions=$here/robustness/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# Freed memory is held back 16 MB deep (not 256) and allocations keep five
# frames of their stack (not 30): the bench dump makes many small objects,
# and the allocator's bookkeeping was half of an execution (a use after free
# within an input is still caught; a report shows fewer frames of where the
# memory was made).
export ASAN_OPTIONS="quarantine_size_mb=16:malloc_context_size=5${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
status=0
table=()
for target in "${targets[@]}"; do
  # Both builds share the working corpus.
  corpus="$here/build-fuzz/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  log="$build/$target.log"
  # -entropic=0: the plain scheduler; the entropic one spends a quarter of
  # the time of these targets on its bookkeeping.
  options=(-max_len="$(max_len "$target")" -timeout=20 -rss_limit_mb=2048 -artifact_prefix="$findings/"
           -print_final_stats=1 -print_funcs=0 -entropic=0)
  # Each process writes its log (fuzz-<job>.log) in its working folder.
  jobs_dir="$build/jobs/$target"
  rm -rf "$jobs_dir"
  mkdir -p "$jobs_dir"
  if [ "$runs" -gt 0 ]; then
    # One long process per core, each doing its share of the executions and
    # sharing the working corpus; a process stops at its first finding.
    options+=(-runs=$(( (runs + cores - 1) / cores )) -jobs="$cores" -workers="$cores")
    [ "$max_seconds" -gt 0 ] && options+=(-max_total_time="$max_seconds")
  else
    options+=(-max_total_time="$seconds")
  fi
  start=$(date +%s)
  set +e
  ( cd "$jobs_dir" && "$build/robustness/$target" "${options[@]}" \
      "$corpus" "$here/robustness/fuzz/corpus/$target" ) >"$log" 2>&1
  code=$?
  set -e
  elapsed=$(( $(date +%s) - start ))
  [ "$elapsed" -gt 0 ] || elapsed=1
  # Executions of every process: its final stats, or (stopped by a finding)
  # its last progress line "#<executions> ...". In the long run the main log
  # repeats the processes' logs: they are counted from their own files.
  job_logs=("$log")
  [ "$runs" -gt 0 ] && job_logs=("$jobs_dir"/fuzz-*.log)
  done_runs=0
  for job_log in "${job_logs[@]}"; do
    [ -f "$job_log" ] || continue
    n=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$job_log" | tail -1 | grep -o '[0-9]*$' || true)
    [ -n "$n" ] || n=$(grep -oE '^#[0-9]+' "$job_log" | tail -1 | tr -d '#' || true)
    done_runs=$(( done_runs + ${n:-0} ))
  done
  done_runs=${done_runs:-0}
  found=$(find "$findings" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  rate=$(( done_runs / elapsed ))
  echo "$target: $done_runs executions in ${elapsed}s ($rate/s), $found findings"
  table+=("$(printf '%-20s %12s %8s %8s %9s' "$target" "$done_runs" "${elapsed}s" "$rate" "$found")")
  if [ "$code" -ne 0 ] || [ "$found" -ne 0 ]; then
    cat "$log" "$jobs_dir"/fuzz-*.log 2>/dev/null | grep -E "ERROR|SUMMARY|runtime error" | head -5 || true
    echo "  (logs: $log, $jobs_dir; inputs: $findings)"
    status=1
  fi
done
echo
printf '%-20s %12s %8s %8s %9s\n' target executions time exec/s findings
printf '%s\n' "${table[@]}"
exit $status

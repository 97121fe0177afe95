#!/usr/bin/env bash
# Builds the libFuzzer targets with Clang (folder build-fuzz) and runs each for
# the given number of seconds (default 60), starting from the committed seed
# corpora; prints each target's executions and findings, and fails on a finding.
#   bash scripts/fuzz.sh [seconds per target]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
mkdir -p "$here/build-fuzz"
log="$here/build-fuzz/build.log"
if ! { CC=clang CXX=clang++ cmake -S "$here" -B "$here/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         -DGAU_FUZZ=ON -DGAU_BENCHMARKS=OFF &&
       cmake --build "$here/build-fuzz" --target fuzzers -- -j"$(nproc)"; } >"$log" 2>&1; then
  grep -E "error|FAILED" "$log" | head -40 || true
  echo "build of the fuzzers failed (full log: $log)" >&2
  exit 1
fi

status=0
for target in fuzz_parameters fuzz_script fuzz_wave fuzz_addon_record; do
  corpus="$here/build-fuzz/corpus/$target"
  findings="$here/build-fuzz/findings/$target"
  mkdir -p "$corpus" "$findings"
  log="$here/build-fuzz/$target.log"
  set +e
  ( cd "$findings" && "$here/build-fuzz/robustness/$target" -max_total_time="$seconds" -print_final_stats=1 \
      -timeout=20 -rss_limit_mb=4096 -artifact_prefix="$findings/" \
      "$corpus" "$here/robustness/fuzz/corpus/$target" ) >"$log" 2>&1
  code=$?
  set -e
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  found=$(find "$findings" -type f | wc -l)
  echo "$target: $runs executions in ${seconds}s, $found findings"
  if [ "$code" -ne 0 ] || [ "$found" -ne 0 ]; then
    grep -E "ERROR|SUMMARY|runtime error" "$log" | head -5
    echo "  (log: $log; inputs: $findings)"
    status=1
  fi
done
exit $status

#!/usr/bin/env bash
# Runs every fuzz program of a fuzz build for the given seconds, starting
# from the seed corpus, and reports executions and findings per program.
# Inputs that crash, hang or leak are kept under <build>/artifacts.
set -uo pipefail
build="$1"
seconds="${2:-60}"
seeds="$build/corpus-seeds"
work="$build/corpus"
artifacts="$build/artifacts"
rm -rf "$seeds"
mkdir -p "$seeds" "$work" "$artifacts"
# The seed writer links the program, whose process-wide objects live to the
# end: what they hold at exit is no leak of a reader.
ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/fuzz_seeds" "$seeds" || { echo "fuzz_seeds failed"; exit 1; }
status=0
for program in "$build"/fuzz/*_fuzz; do
  name=$(basename "$program")
  target=${name%_fuzz}
  mkdir -p "$work/$target" "$seeds/$target" "$artifacts/$target"
  log="$build/$name.log"
  "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$target/" "$work/$target" "$seeds/$target" >"$log" 2>&1
  result=$?
  runs=$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  found=$(find "$artifacts/$target" -type f | wc -l)
  echo "$target: ${runs:-?} executions, exit $result, $found finding(s) in $artifacts/$target"
  if [ "$result" -ne 0 ] || [ "$found" -ne 0 ]; then
    status=1
    grep -m3 -E 'ERROR: |SUMMARY: |runtime error' "$log" | sed 's/^/    /'
  fi
done
exit $status

#!/usr/bin/env bash
# What a build spent, read from its ninja log: the seconds of compiling the
# library, the tests and the benchmarks, of linking, and the slowest files.
# Each job is one single-threaded compiler or linker, so the sum of the jobs'
# durations is the build's CPU time (on a machine with free cores).
#   tools/build-cost.sh [BUILD_DIR] [COUNT]   (default build/test, 10)
set -euo pipefail
dir="${1:-build/test}"
count="${2:-10}"
log="$dir/.ninja_log"
[ -r "$log" ] || { echo "build-cost: no ninja log in $dir" >&2; exit 1; }

# A log keeps every build since the tree was made: the last line of each
# output is the job that made what is there now.
awk -F'\t' -v count="$count" '
  /^#/ { next }
  { last[$4] = $2 - $1 }
  END {
    for (out in last) {
      s = last[out] / 1000.0
      if (out ~ /\.(o|obj)$/) {
        if (out ~ /^tests\//) kind = "compile tests"
        else if (out ~ /^bench\//) kind = "compile benchmarks"
        else if (out ~ /^fuzz\//) kind = "compile fuzzers"
        else kind = "compile library"
        slow[out] = s
      } else if (out ~ /(\.so(\.[0-9.]+)?|\.a)$/ || out ~ /(^|\/)(bin|tests|bench|fuzz)\/[^\/.]+$/) {
        kind = "link"
      } else {
        kind = "other steps"
      }
      sum[kind] += s; n[kind]++; total += s
    }
    split("compile library|compile tests|compile benchmarks|compile fuzzers|link|other steps", order, "|")
    printf "%-20s %6s %10s\n", "step", "jobs", "seconds"
    for (i = 1; i <= 6; i++) {
      k = order[i]
      if (n[k]) printf "%-20s %6d %10.1f\n", k, n[k], sum[k]
    }
    printf "%-20s %6s %10.1f\n", "all", "", total
    printf "\nslowest files:\n"
    for (out in slow) printf "%10.1f  %s\n", slow[out], out | "sort -rn | head -" count
  }
' "$log"

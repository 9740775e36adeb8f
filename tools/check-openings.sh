#!/usr/bin/env bash
# Fails when a source file under src/ does not open with a comment saying
# what it holds: its first line that is not blank must be a comment, and
# not a tool's directive (clang-format, NOLINT). Names each such file.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root/src"
mapfile -t files < <(find . -type f \( -name '*.cpp' -o -name '*.c' -o -name '*.h' \) | sed 's|^\./||' | sort)
awk '
  FNR == 1 { seen = 0 }
  !seen && /[^ \t\r]/ {
    seen = 1
    if ($0 !~ /^[ \t]*(\/\/|\/\*)/ || $0 ~ /clang-format|NOLINT/) { printf "src/%s: opens without a comment saying what it holds\n", FILENAME; bad++ }
  }
  END {
    if (bad) { printf "check-openings: %d file(s) without an opening comment\n", bad; exit 1 }
    print "check-openings: every source file opens with what it holds"
  }' "${files[@]}"

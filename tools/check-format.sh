#!/usr/bin/env bash
# Fails when a C or C++ file of the tree differs from what clang-format
# makes of it with the project's .clang-format, naming each such file.
#   tools/check-format.sh [ROOT]          check every file
#   tools/check-format.sh --fix [ROOT]    format them in place
# Formatting before a commit: tools/check-format.sh --fix
set -euo pipefail
fix=0
if [ "${1:-}" = "--fix" ]; then fix=1; shift; fi
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"
command -v clang-format > /dev/null || { echo "check-format: clang-format is not installed" >&2; exit 2; }

# The files are the tree's sources, tracked or new, wherever git can say
# which they are; a tree without git takes every source below the folders.
if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  mapfile -t files < <(git ls-files -co --exclude-standard -- 'src/*' 'tests/*' 'bench/*' 'fuzz/*' 'tools/*' |
                       grep -E '\.(c|cpp|h)$' | sort)
else
  mapfile -t files < <(find src tests bench fuzz tools -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) | sort)
fi

if [ "$fix" = 1 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 clang-format -i
  exit 0
fi

# One clang-format run per batch of files; each differing file is named
# once, by the first place where it differs.
report=$(printf '%s\0' "${files[@]}" | xargs -0 -n 100 clang-format --dry-run -Werror 2>&1 | \
         sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u || true)
if [ -n "$report" ]; then
  while IFS= read -r f; do echo "$f: differs from clang-format (tools/check-format.sh --fix formats it)"; done <<< "$report"
  echo "check-format: $(wc -l <<< "$report") file(s) differ from .clang-format"
  exit 1
fi
echo "check-format: ${#files[@]} files follow .clang-format"

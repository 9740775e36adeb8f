#!/usr/bin/env bash
# Starts the main program from a build folder; until it exists, says what
# was built.
set -euo pipefail
dir=${1:-build/run}
if [ -x "$dir/src/brisel" ]; then
  exec "$dir/src/brisel" "${@:2}"
fi
echo "The main program is not part of this build yet. Built:"
find "$dir" -maxdepth 3 -type f \( -name '*.so*' -o -perm -u+x \) \
  -not -path '*/CMakeFiles/*' -not -name '*.sh' | sort | sed 's/^/  /'

#!/usr/bin/env bash
# Starts the main program from a build folder with the given arguments. It
# runs in the build's folder "work", where it keeps its parameter file
# "CENTRIX.PRM" and its trace file, and fetches a missing parameter file
# from the build's master (share/pro/PRM.PRM) unless ZYQGROUP names another
# group tree. Without arguments it opens the build's sample image; a file
# named relative to the folder it was started from is passed on with its
# full path, since the program runs elsewhere.
set -euo pipefail
dir=$(cd "${1:-build/run}" && pwd)
args=()
for arg in "${@:2}"; do
  if [[ "$arg" != /* && "$arg" != -* && -f "$arg" ]]; then
    arg="$(pwd)/$arg"
  fi
  args+=("$arg")
done
mkdir -p "$dir/work"
cd "$dir/work"
export ZYQGROUP="${ZYQGROUP:-$dir/share}"
if [ $# -le 1 ] && [ -f "$dir/share/sample/sample.zyq" ]; then
  exec "$dir/bin/brisel" "$dir/share/sample/sample.zyq"
fi
exec "$dir/bin/brisel" ${args[@]+"${args[@]}"}

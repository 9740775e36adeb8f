#!/usr/bin/env bash
# Starts the main program from a build folder with the given arguments. It
# runs in the build's folder "work", where it keeps its parameter file
# "CENTRIX.PRM" and its trace file, and fetches a missing parameter file
# from the build's master (share/pro/PRM.PRM) unless ZYQGROUP names another
# group tree.
set -euo pipefail
dir=$(cd "${1:-build/run}" && pwd)
mkdir -p "$dir/work"
cd "$dir/work"
export ZYQGROUP="${ZYQGROUP:-$dir/share}"
exec "$dir/bin/brisel" "${@:2}"

#!/usr/bin/env bash
# Fails when a source file includes a header of a higher layer. The order
# of the layers is the one in src/layers.txt; a source file outside every
# layer's folder fails, and so does a quoted include that names no layer's
# folder, so a new folder is entered there first; a layer's folder inside
# another layer's folder fails too, unless the outer one is the higher
# layer (its own files are those at its root). Lines that share a name
# form one layer, whose folders may include each other.
# The toolkit (src/wux, a library of its own above zyqcore) is the last
# line, so no file of the base library may include its headers.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root/src"
mapfile -t files < <(find . -type f \( -name '*.cpp' -o -name '*.c' -o -name '*.h' \) | sed 's|^\./||' | sort)
awk -v layers=layers.txt '
  BEGIN {
    n = 0
    while ((getline line < layers) > 0) {
      if (line ~ /^[ \t]*(#|$)/) continue
      split(line, f, /[ \t]+/)
      n++; name[n] = f[1]; dir[n] = f[2]
      if (!(f[1] in levelof)) levelof[f[1]] = ++levels
      level[n] = levelof[f[1]]
    }
    if (n == 0) { print "check-layers: no layers in " layers > "/dev/stderr"; exit 2 }
    for (i = 1; i <= n; i++)
      for (j = 1; j <= n; j++)
        if (i != j && index(dir[i] "/", dir[j] "/") == 1 && level[j] <= level[i]) {
          printf "%s: the folder of layer %s (%s) lies inside that of layer %s (%s)\n", layers, name[i], dir[i], name[j], dir[j]
          bad++
        }
  }
  # The layer of a path: the one whose folder is its longest prefix.
  function layerof(path,   i, best, len) {
    best = 0; len = 0
    for (i = 1; i <= n; i++)
      if (index(path, dir[i] "/") == 1 && length(dir[i]) > len) { best = i; len = length(dir[i]) }
    return best
  }
  FNR == 1 {
    own = layerof(FILENAME)
    if (own == 0) { printf "%s: in no layer of %s\n", FILENAME, layers; bad++; nextfile }
  }
  /^[ \t]*#[ \t]*include[ \t]*"/ {
    inc = $0
    sub(/^[^"]*"/, "", inc); sub(/".*$/, "", inc)
    target = layerof(inc)
    if (target == 0) {
      printf "%s:%d: \"%s\" is in no layer of %s\n", FILENAME, FNR, inc, layers; bad++
    } else if (level[target] > level[own]) {
      printf "%s:%d: %s includes \"%s\" of the higher layer %s\n", FILENAME, FNR, name[own], inc, name[target]; bad++
    }
  }
  END {
    if (bad) { printf "check-layers: %d break(s) of the layer order\n", bad; exit 1 }
    print "check-layers: every include keeps the layer order"
  }' "${files[@]}"

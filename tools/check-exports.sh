#!/usr/bin/env bash
# Fails when the shared library exports a variable: a data symbol of its
# dynamic table (nm types B, D and R, and the unique or weak objects that an
# inline variable becomes) that is not in the short list below. Callers
# outside the library reach its state through functions, so that the state
# can change without breaking them. A class's typeinfo and vtable, and the
# standard library's own inline constants, are not the library's state.
set -euo pipefail
lib="${1:?usage: check-exports.sh LIBRARY.so}"

# Exported on purpose, one demangled name a line: only the linker's markers
# of the ends of the data segment, which some linkers export.
allowed='
__bss_start
_edata
_end
'

# The address sanitiser exports a marker of its own beside each exported
# variable, which is reported already.
nm -D --defined-only "$lib" | grep -v ' __odr_asan\.' | c++filt | awk -v lib="$lib" -v allowed="$allowed" '
  BEGIN { n = split(allowed, list, "\n"); for (i = 1; i <= n; i++) if (list[i] != "") ok[list[i]] = 1 }
  {
    type = $2
    name = $0; sub(/^[^ ]* [^ ]* /, "", name)
    if (type ~ /^[BDR]$/) data = 1
    else if (type ~ /^[uV]$/) data = name !~ /^(typeinfo for|typeinfo name for|vtable for|VTT for|construction vtable for) / && name !~ /^std::/
    else data = 0
    if (!data || name in ok) next
    printf "%s exports the variable %s (nm type %s)\n", lib, name, type
    bad++
  }
  END {
    if (bad) { printf "check-exports: %d exported variable(s); callers outside the library need a function instead\n", bad; exit 1 }
    print "check-exports: " lib " exports no variables"
  }'

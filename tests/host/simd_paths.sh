#!/usr/bin/env bash
# Whether the SIMD fast paths are compiled into the given binaries: every
# block loop of the library (wide_units, unit_search, escape_units) and of
# the layer's transcoding ends in a byte mask, (v)pmovmskb, which unit-by-unit
# loops do not compile to. "none" holds a portable build to having no fast
# path left; "some" holds a default x86-64 build to having them, so the check
# itself is seen to find them.
#   simd_paths.sh OBJDUMP none|some BINARY...
set -euo pipefail
objdump=$1
expect=$2
shift 2
status=0
for binary in "$@"; do
  masks=$("$objdump" -d --no-show-raw-insn "$binary" | grep -cE '\bv?pmovmskb\b' || true)
  echo "$binary: $masks byte-mask instructions"
  if [ "$expect" = none ] && [ "$masks" -ne 0 ]; then
    echo "FAIL: $binary was built portable but holds SIMD block loops:"
    "$objdump" -d --no-show-raw-insn -C "$binary" |
      awk '/^[0-9a-f]+ <.*>:$/ { f = $0 } /\<v?pmovmskb\>/ { print f }' | sort -u | head -20
    status=1
  elif [ "$expect" = some ] && [ "$masks" -eq 0 ]; then
    echo "FAIL: $binary holds no SIMD block loop: the fast paths did not compile, or the check cannot see them"
    status=1
  fi
done
exit $status

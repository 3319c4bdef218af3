#!/usr/bin/env bash
# Which of the library's fast paths are compiled into it: the start-tag
# carving reader, the regular copy and the batch placement are functions of
# their own that nm names. "none" holds a reference build to having none of
# them (the reference paths alone are left to run); "some" holds a default
# build to having every one, so the check itself is seen to find them. In
# either build, no reference that only the tests use is in the library.
#   reference_paths.sh NM none|some LIBRARY
set -euo pipefail
nm=$1
expect=$2
library=$3
fast_paths=(rzxml::ReadNewStartTag rzxml::CopyRegularTree rzxml::PlaceBatch)
oracles=(rzxml::DecodeEntityReference rzxml_test::)
symbols=$("$nm" -C "$library" | awk '{ $1 = ""; $2 = ""; print }')
status=0
for name in "${fast_paths[@]}"; do
  found=$(grep -c -F " $name(" <<<"$symbols" || true)
  echo "$library: $name: $found"
  if [ "$expect" = none ] && [ "$found" -ne 0 ]; then
    echo "FAIL: the reference build still compiles the fast path $name"
    status=1
  elif [ "$expect" = some ] && [ "$found" -eq 0 ]; then
    echo "FAIL: $name is not in the library: the fast path did not compile, or the check cannot see it"
    status=1
  fi
done
for name in "${oracles[@]}"; do
  if grep -q -F " $name" <<<"$symbols"; then
    echo "FAIL: $name is a test oracle, and is in the library:"
    grep -F " $name" <<<"$symbols" | head -5
    status=1
  fi
done
exit $status

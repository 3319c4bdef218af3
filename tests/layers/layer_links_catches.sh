#!/usr/bin/env bash
# layer_links.sh itself on two made-up layers: a lower layer that calls a
# function of the upper one must fail the check, naming the symbol, and one
# that calls only an interface class's operation defined above must pass.
# Arguments: the C++ compiler, the nm program, include/rzxml.h.
set -euo pipefail
cxx=$1 nm=$2 header=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
include=$(dirname "$header")

cat >"$work/upper.cpp" <<'CPP'
#include "rzxml.h"
int UpperHelper() { return 1; }
int32_t RZXMLTag::GetAttributeCount() { return 0; }
CPP
cat >"$work/calls_helper.cpp" <<'CPP'
int UpperHelper();
int LowerUsesHelper() { return UpperHelper(); }
CPP
cat >"$work/calls_operation.cpp" <<'CPP'
#include "rzxml.h"
int LowerUsesOperation(RZXMLTag& tag) { return tag.RZXMLTag::GetAttributeCount(); }
CPP
for name in upper calls_helper calls_operation; do
  "$cxx" -std=c++17 -I"$include" -c "$work/$name.cpp" -o "$work/$name.o"
done

if bash "$here/layer_links.sh" "$nm" "$header" "lower=$work/calls_helper.o" "upper=$work/upper.o" 2>"$work/err"; then
  echo "layer_links_catches: a call from the lower layer into the upper one passed" >&2
  exit 1
fi
grep -q "UpperHelper()" "$work/err" || { echo "layer_links_catches: the fault does not name the symbol:" >&2; cat "$work/err" >&2; exit 1; }
bash "$here/layer_links.sh" "$nm" "$header" "lower=$work/calls_operation.o" "upper=$work/upper.o" >/dev/null ||
  { echo "layer_links_catches: an interface operation defined above was refused" >&2; exit 1; }
echo "layer_links_catches: passed"

#!/usr/bin/env bash
# The four classes as a host compiled for the MSVC ABI (ARCH-pc-windows-msvc)
# and one compiled for mingw-w64 (ARCH-w64-windows-gnu) see them, from
# clang's own layout dumps: the same data members at the same offsets, the
# same size, and one vtable, slot for slot: slot 0 is the scalar deleting
# destructor for MSVC and DeletingDestructor, with its signature, for
# mingw-w64. And nothing that the two ABIs treat differently: no base
# class, no overloaded virtual operation, no virtual operation that returns
# a struct by value.
# Arguments: clang++, the include folder, the probe source, and ARCH:
# x86_64 (the default) or i686.
set -euo pipefail
clang=$1 include=$2 probe=$3 arch=${4:-x86_64}
fail() { echo "windows layouts: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

msvc=$arch-pc-windows-msvc gnu=$arch-w64-windows-gnu
for target in $msvc $gnu; do
  "$clang" --target=$target -std=c++17 -ffreestanding -I"$include" -Xclang -fdump-record-layouts \
    -Xclang -fdump-vtable-layouts -S -emit-llvm -o /dev/null "$probe" >"$work/$target.dump" 2>&1 ||
    { cat "$work/$target.dump" >&2; fail "clang failed for $target"; }
  # Record layouts: each block up to its blank line; the two ABIs name the
  # pointer differently and only the Itanium one reports dsize.
  awk '/^\*\*\* Dumping AST Record Layout/ { on = 1; next } on && /^$/ { on = 0 } on' "$work/$target.dump" |
    sed -e 's/vftable pointer/vtable pointer/' -e 's/dsize=[0-9]*, //' >"$work/$target.records"
  # Slots by index; slot 0 under one name.
  awk '/^V[Ff]?Table indices for / { on = 1; print "vtable", $4; next } on && /^$/ { on = 0 } on' "$work/$target.dump" |
    sed -E -e 's/^( *0 \| ).*(RZXML[A-Za-z]+)::~RZXML[A-Za-z]+\(\) \[scalar deleting\]$/\1slot 0 of \2/' \
           -e 's/^( *0 \| )void \*(RZXML[A-Za-z]+)::DeletingDestructor\(unsigned int\)$/\1slot 0 of \2/' \
           >"$work/$target.slots"
done

for class in RZXMLAttribute RZXMLTag RZXMLElement RZXMLListElement; do
  grep -q "^ *0 | class $class\$" "$work/$msvc.records" || fail "no record layout of $class"
  grep -q "^ *0 | slot 0 of $class\$" "$work/$msvc.slots" || fail "MSVC slot 0 of $class is not its scalar deleting destructor"
  grep -q "^ *0 | slot 0 of $class\$" "$work/$gnu.slots" || fail "mingw-w64 slot 0 of $class is not DeletingDestructor"
done
diff -u "$work/$msvc.records" "$work/$gnu.records" >&2 || fail "the record layouts differ"
diff -u "$work/$msvc.slots" "$work/$gnu.slots" >&2 || fail "the vtables differ"

! grep -E 'base\)|virtual base' "$work/$msvc.records" >&2 || fail "a class has a base class"
# "  N | RESULT CLASS::OPERATION(ARGUMENTS)" past slot 0.
operations=$(grep -E '^ *[1-9][0-9]* \| ' "$work/$msvc.slots" | sed -E 's/^ *[0-9]+ \| //')
[ -n "$operations" ] || fail "no virtual operations found"
results=$(sed -E 's/(RZXML[A-Za-z]+::[A-Za-z]+)\(.*//' <<<"$operations" | sed 's/ *$//' | sort -u)
while read -r result; do
  [[ $result =~ ^(void|bool|int32_t|.*\*)$ ]] || fail "a virtual operation returns $result by value"
done <<<"$results"
overloads=$(grep -oE 'RZXML[A-Za-z]+::[A-Za-z]+\(' <<<"$operations" | sort | uniq -d)
[ -z "$overloads" ] || fail "overloaded virtual operations: $overloads"
echo "windows layouts: the MSVC and mingw-w64 views of the four classes agree on $arch"
